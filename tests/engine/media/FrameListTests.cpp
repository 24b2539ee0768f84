/*
 * Checks the text format for lists of sprite frames and the cache they are loaded into. Entries
 * are written to text, parsed back, and loaded together with a sheet image into the shared
 * SpriteFrameCache. A bad line costs only that line, while an unreadable list or image makes the
 * whole load fail and add nothing. Frames from lists never replace an existing name, but an
 * explicit add does.
 */
#include "MediaTestSupport.h"

#include "engine/core/Log.h"
#include "engine/media/FrameList.h"
#include "engine/media/SpriteFrame.h"

using namespace media_test;
using engine::FrameListEntry;
using engine::FrameTrim;
using engine::LogCapture;
using engine::Rect;
using engine::Size;
using engine::SpriteFrameCache;
using engine::Vec2;

class FrameListTest : public MediaTest {
protected:
    // This is the one process-wide cache, so the exact sizes the tests expect hold only when a
    // test starts with it empty.
    SpriteFrameCache& frames() { return SpriteFrameCache::shared(); }

    void put_sheet(const std::string& name, int width, int height)
    {
        put(name, png_bytes(gradient(width, height)));
    }
};

TEST_F(FrameListTest, written_lists_read_back_unchanged)
{
    std::vector<FrameListEntry> entries {
        { "card_1.png", Rect(0, 0, 60, 90), std::nullopt, 0 },
        { "card_2.png", Rect(60, 0, 58, 88), FrameTrim { Size(64, 96), Vec2(1.5f, -2.25f) }, 0 },
    };
    auto text = engine::format_frame_list(entries);
    ASSERT_FALSE(text.is_error()) << text.error().message;
    auto parsed = engine::parse_frame_list(text.value());
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_EQ(parsed.entries.size(), 2u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(parsed.entries[i].name, entries[i].name);
        EXPECT_EQ(parsed.entries[i].rect, entries[i].rect);
        EXPECT_EQ(parsed.entries[i].trim, entries[i].trim);
    }
}

TEST_F(FrameListTest, writer_refuses_entries_the_reader_would_skip)
{
    // Fields are separated by white space, so a name with a space would read as two, and a leading
    // # would turn the line into a comment. The others break rules on the numbers: no zero width,
    // whole pixels only, and an original no smaller than the frame, here 4 against 8.
    std::vector<std::vector<FrameListEntry>> bad {
        { { "two words", Rect(0, 0, 1, 1), std::nullopt, 0 } },
        { { "", Rect(0, 0, 1, 1), std::nullopt, 0 } },
        { { "#comment", Rect(0, 0, 1, 1), std::nullopt, 0 } },
        { { "empty", Rect(0, 0, 0, 5), std::nullopt, 0 } },
        { { "fraction", Rect(0.5f, 0, 4, 4), std::nullopt, 0 } },
        { { "small_original", Rect(0, 0, 8, 8), FrameTrim { Size(4, 8), Vec2() }, 0 } },
    };
    for (const auto& entries : bad)
        EXPECT_TRUE(engine::format_frame_list(entries).is_error()) << entries.front().name;
}

TEST_F(FrameListTest, loading_a_list_adds_every_frame_with_its_rect_trim_and_texture)
{
    put_sheet("cards.png", 128, 64);
    std::vector<FrameListEntry> entries {
        { "hand_1.png", Rect(0, 0, 64, 64), std::nullopt, 0 },
        { "hand_2.png", Rect(64, 8, 60, 50), FrameTrim { Size(64, 64), Vec2(-2, 3) }, 0 },
    };
    ASSERT_FALSE(engine::write_frame_list(folder() + "cards.frames", entries).is_error());

    // No image name: the list's own name with ".png".
    auto added = frames().add_frames("cards.frames", "");
    ASSERT_FALSE(added.is_error()) << added.error().message;
    ASSERT_EQ(frames().size(), 2u);
    auto* plain = frames().get("hand_1.png");
    auto* trimmed = frames().get("hand_2.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(plain->texture(), engine::TextureCache::shared().get("cards.png"));
    EXPECT_EQ(plain->rect(), Rect(0, 0, 64, 64));
    EXPECT_EQ(plain->original_size(), Size(64, 64));
    EXPECT_EQ(trimmed->rect(), Rect(64, 8, 60, 50));
    EXPECT_EQ(trimmed->original_size(), Size(64, 64));
    EXPECT_EQ(trimmed->offset(), Vec2(-2, 3));

    // Newly created objects are also held by the release pool. Draining it drops those references,
    // so a count of 1 shows that the cache's is the only one left.
    engine::ReleasePool::current().drain();
    EXPECT_EQ(frames().get("hand_1.png")->reference_count(), 1u); // held by the cache alone
}

TEST_F(FrameListTest, malformed_lines_are_reported_with_file_and_line_and_skipped)
{
    put_sheet("sheet.png", 32, 32);
    // A line is a name with four numbers, or with eight when trimmed. Blank and comment lines are
    // skipped but still counted, so the first bad line is number 4. The line named outside fails
    // because 20 + 16 = 36 passes the sheet's 32. The good lines also cover CRLF, tabs, repeated
    // spaces and a last line with no newline.
    put("sheet.frames",
        "# frames of the test sheet\r\n"
        "good_a 0 0 16 16\r\n"
        "\n"
        "too_few 0 0 16\n"
        "not_number 0 0 sixteen 16\n"
        "fraction 0 0 15.5 16\n"
        "negative -1 0 4 4\n"
        "empty 0 0 0 4\n"
        "six_fields 0 0 4 4 4\n"
        "bad_trim 0 0 8 8 4 4 0 0\n"
        "bad_offset 0 0 8 8 8 8 left 0\n"
        "outside 20 20 16 16\n"
        "good_b\t16 16\t16 16   16 16 0.5 -0.5");
    LogCapture log;
    ASSERT_FALSE(frames().add_frames("sheet.frames", "sheet.png").is_error());
    EXPECT_EQ(frames().size(), 2u);
    EXPECT_NE(frames().get("good_a"), nullptr);
    EXPECT_NE(frames().get("good_b"), nullptr);
    for (int line : { 4, 5, 6, 7, 8, 9, 10, 11, 12 })
        EXPECT_TRUE(log.contains("sheet.frames:" + std::to_string(line) + ":")) << "line " << line;
    EXPECT_EQ(log.count("FRAMES: sheet.frames:"), 9u);
}

TEST_F(FrameListTest, first_definition_of_a_name_wins_within_a_list_and_across_lists)
{
    put_sheet("one.png", 64, 64);
    put_sheet("two.png", 64, 64);
    put("one.frames", "dup 0 0 8 8\nonly_one 8 0 8 8\ndup 16 0 8 8\n");
    put("two.frames", "dup 32 32 8 8\nonly_two 0 0 4 4\n");
    LogCapture log;
    ASSERT_FALSE(frames().add_frames("one.frames", "one.png").is_error());
    ASSERT_FALSE(frames().add_frames("two.frames", "two.png").is_error());
    EXPECT_EQ(frames().size(), 3u);
    ASSERT_NE(frames().get("dup"), nullptr);
    EXPECT_EQ(frames().get("dup")->rect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(frames().get("dup")->texture(), engine::TextureCache::shared().get("one.png"));
    EXPECT_TRUE(log.contains("one.frames:3:"));
    EXPECT_NE(frames().get("only_two"), nullptr);
}

TEST_F(FrameListTest, an_unreadable_list_or_image_adds_nothing_and_says_why)
{
    put_sheet("ok.png", 8, 8);
    put("ok.frames", "a 0 0 8 8\n");
    // This file can be read but holds no PNG, so the load fails at decoding, a different step from
    // the missing image above. The list itself is good, yet no frame may be added without its
    // texture.
    put("junk.png", "GIF89a");
    LogCapture log;
    auto no_list = frames().add_frames("missing.frames", "ok.png");
    ASSERT_TRUE(no_list.is_error());
    EXPECT_NE(no_list.error().message.find("missing.frames"), std::string::npos);
    auto no_image = frames().add_frames("ok.frames", "absent.png");
    ASSERT_TRUE(no_image.is_error());
    EXPECT_NE(no_image.error().message.find("absent.png"), std::string::npos);
    EXPECT_TRUE(frames().add_frames("ok.frames", "junk.png").is_error());
    EXPECT_EQ(frames().size(), 0u);
}

TEST_F(FrameListTest, explicit_add_replaces_and_remove_forgets)
{
    auto* texture = engine::Texture::create(gradient(4, 4), "gen");
    auto* first = engine::SpriteFrame::create(texture, Rect(0, 0, 2, 2));
    auto* second = engine::SpriteFrame::create(texture, Rect(2, 2, 2, 2));
    frames().add("face", first);
    // An explicit add under a name in use replaces the frame, the opposite of loading a list,
    // where the first one stays.
    frames().add("face", second);
    EXPECT_EQ(frames().get("face"), second);
    frames().remove("face");
    EXPECT_EQ(frames().get("face"), nullptr);

    LogCapture log;
    EXPECT_EQ(engine::SpriteFrame::create(nullptr, Rect(0, 0, 1, 1)), nullptr);
    frames().add("nothing", nullptr);
    EXPECT_EQ(frames().size(), 0u);
    // One message comes from creating a frame without a texture and one from adding a null frame;
    // neither leaves anything in the cache.
    EXPECT_EQ(log.count("FRAMES:"), 2u);
}
