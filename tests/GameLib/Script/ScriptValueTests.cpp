/*
 * Loads small script XML fixtures into the shared value store and checks what lookups give back.
 * ScriptXMLparse fills the store, ScriptData reads one key of one type from it, and the utility
 * functions build on the string values by filling "#" placeholders. The store is a singleton, so
 * the fixture empties it around each test. Load order matters, because a plain definition keeps
 * the first value while a ReplaceStr overwrites it. Log captures check which problems are reported
 * and how often.
 */
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/UtilityScript.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

namespace {

class ScriptValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values left by an earlier test would win over the files' own, since a first definition
        // is kept, and would add "have already Value" lines to the counts.
        store().clear();
        engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/tests/GameLib/Script/fixtures" });
    }
    void TearDown() override { store().clear(); }

    static ScriptDataManager& store() { return *ScriptDataManager::getInterface(); }

    // The start-up order of the three files.
    static void load_start_up_files()
    {
        ScriptXMLparse("Script/KQScriptValue.xml");
        ScriptXMLparse("Script/KQScriptValueStr.xml");
        ScriptXMLparse("Script/KQScriptValueSame.xml");
    }
};

} // namespace

TEST_F(ScriptValueTest, start_up_files_keep_first_definitions_and_replace_str_overwrites)
{
    engine::LogCapture capture;
    load_start_up_files();

    EXPECT_EQ(ScriptData<std::string>("Shared").Value(), "from the first file");
    EXPECT_EQ(capture.count("have already Value Shared"), 1u);
    EXPECT_EQ(ScriptData<std::string>("OnlyHere").Value(), "third");
    // Defined twice in one file, then replaced by a later file without a log line.
    EXPECT_EQ(ScriptData<std::string>("Twice").Value(), "replaced");
    EXPECT_EQ(capture.count("have already Value Twice"), 1u);
    EXPECT_EQ(ScriptData<std::string>("FreshKey").Value(), "added by ReplaceStr");
    EXPECT_EQ(ScriptData<std::string>("SeenEarlier").Value(), "#+#");
    // Two in total, one each for Shared and Twice: the int also named Shared does not clash with
    // the string, and the replacements are silent.
    EXPECT_EQ(capture.count("have already Value"), 2u);
    // A repeated attribute keeps its first value.
    EXPECT_EQ(ScriptData<std::string>("Repeated").Value(), "first attribute");
    EXPECT_EQ(ScriptData<std::string>("HomeExitKeyBack").Value(), "确定要退出游戏吗？");
    EXPECT_EQ(ScriptData<std::string>("Nested").Value(), "deep");
}

TEST_F(ScriptValueTest, values_are_parsed_by_the_shared_number_rules)
{
    load_start_up_files();
    EXPECT_EQ(ScriptData<int>("UITestMaskAple").Value(), 7);
    EXPECT_EQ(ScriptData<int>("BadInt").Value(), 0);
    EXPECT_TRUE(store().haveValue<int>("BadInt")); // stored as 0, not missing
    EXPECT_FLOAT_EQ(ScriptData<float>("UseWidth").Value(), 1280.0f);
    EXPECT_FLOAT_EQ(ScriptData<float>("UseHeight").Value(), 720.5f);
    EXPECT_EQ(ScriptData<engine::Point>("GoodPoint").Value(), engine::Point(3, 4));
    // Equality with a default Point is what is checked here, so unlike the BadInt lines these two
    // do not show whether the key was stored.
    EXPECT_EQ(ScriptData<engine::Point>("TwoSpacePoint").Value(), engine::Point());
    EXPECT_EQ(ScriptData<engine::Point>("CommaPoint").Value(), engine::Point());
    EXPECT_EQ(ScriptData<engine::Size>("DesignSize").Value(), engine::Size(1280, 720));
}

TEST_F(ScriptValueTest, the_five_kinds_are_separate_key_spaces)
{
    load_start_up_files();
    EXPECT_EQ(ScriptData<int>("Shared").Value(), 5);
    EXPECT_EQ(ScriptData<std::string>("Shared").Value(), "from the first file");
    // haveValue looks at one kind, so a key stored as int and as string is still absent as float.
    EXPECT_FALSE(store().haveValue<float>("Shared"));
    EXPECT_FALSE(store().haveValue<std::string>("UITestMaskAple"));
}

TEST_F(ScriptValueTest, unknown_and_miscased_elements_are_ignored)
{
    load_start_up_files();
    EXPECT_FALSE(store().haveValue<std::string>("Ignored"));
    // haveValue is asked instead of reading the value, because a missing int and a stored 0 both
    // read as 0.
    EXPECT_FALSE(store().haveValue<int>("LowerCase"));
}

TEST_F(ScriptValueTest, a_missing_key_is_reported_on_every_lookup_and_reads_as_empty)
{
    engine::LogCapture capture;
    EXPECT_EQ(ScriptData<int>("NoSuchKey").Value(), 0);
    EXPECT_EQ(ScriptData<int>("NoSuchKey").Value(), 0);
    // Two lookups give two lines: the first miss does not store a default that would quiet the
    // second.
    EXPECT_EQ(capture.count("NoSuchKey Can't Find ScriptConstValue function:ScriptData line:"), 2u);
    EXPECT_EQ(ScriptData<std::string>("NoSuchKey").Value(), "");
    EXPECT_FLOAT_EQ(ScriptData<float>("NoSuchKey").Value(), 0.0f);
    // Running total: two int misses, one string and one float.
    EXPECT_EQ(capture.count("Can't Find ScriptConstValue"), 4u);

    // Optional strings stay silent.
    EXPECT_EQ(utility::getScriptString("UITest", false), "");
    EXPECT_EQ(capture.count("UITest Can't Find"), 0u);
    EXPECT_EQ(utility::getScriptString("UITest", true), "");
    EXPECT_EQ(capture.count("UITest Can't Find"), 1u);
}

TEST_F(ScriptValueTest, missing_and_malformed_files_add_nothing_and_say_why)
{
    engine::LogCapture capture;
    ScriptXMLparse("Script/NoSuchFile.xml");
    ScriptXMLparse("Script/Broken.xml");
    EXPECT_FALSE(store().haveValue<std::string>("BeforeTheFault"));
    EXPECT_EQ(capture.count("SCRIPT: Script/NoSuchFile.xml loaded nothing"), 1u);
    EXPECT_EQ(capture.count("SCRIPT: Script/Broken.xml loaded nothing"), 1u);
}

TEST_F(ScriptValueTest, placeholders_are_filled_in_argument_order_from_the_start)
{
    // The templates as the start-up files leave them: "RoundTxt" is "第#局/共#局" and
    // "SeenEarlier" is the "#+#" that ReplaceStr put over "#|#".
    load_start_up_files();
    struct Case {
        std::string a, b, c, expected;
    };
    const Case cases[] = {
        { "12", "30", "", "第12局/共30局" },
        { "", "30", "", "第30局/共#局" },   // an empty value leaves its "#" for the next one
        { "#", "7", "8", "第7局/共8局" },   // a "#" in a value is offered to the next value
        { "1", "2", "3", "第1局/共2局" },   // more values than placeholders
    };
    // In the third row "#" goes into the first place and gives "第#局/共#局" again, then 7 takes that
    // same "#" and 8 the second. Each value searches from the start of the text, not from after
    // the last place filled.
    for (const auto& c : cases)
        EXPECT_EQ(utility::getScriptReplaceValueStr("RoundTxt", c.a, c.b, c.c), c.expected) << c.a << "," << c.b;
    // With fewer values than placeholders the rest stay as "#", and a text without placeholders
    // comes back unchanged.
    EXPECT_EQ(utility::getScriptReplaceValueStr("RoundTxt", "5"), "第5局/共#局");
    EXPECT_EQ(utility::getScriptReplaceValueStr("SeenEarlier", "1", "2", ""), "1+2");
    EXPECT_EQ(utility::getScriptReplaceValueStr("HomeExitKeyBack", "5"), "确定要退出游戏吗？");

    // Integers are written in decimal, strings as they are.
    EXPECT_EQ(utility::getScriptReplaceValue("RoundTxt", 12, std::string("30")), "第12局/共30局");
    EXPECT_EQ(utility::getScriptReplaceValue("RoundTxt", -3), "第-3局/共#局");
    // The 9 finds no "#" left and is dropped.
    EXPECT_EQ(utility::getScriptReplaceValue("RoundTxt", 1u, "x", 9LL), "第1局/共x局");
}

TEST_F(ScriptValueTest, clear_empties_every_kind_and_set_value_overwrites)
{
    load_start_up_files();
    // setValue overwrites, where a repeated plain definition in a file would keep the old text.
    store().setValue("Shared", "from the server");
    EXPECT_EQ(ScriptData<std::string>("Shared").Value(), "from the server");
    store().clear();
    // The checks from here on cover all five kinds, since a kind left behind would keep its old
    // values through the next load.
    for (const char* key : { "Shared", "Twice" })
        EXPECT_FALSE(store().haveValue<std::string>(key));
    EXPECT_FALSE(store().haveValue<int>("Shared"));
    EXPECT_FALSE(store().haveValue<engine::Point>("GoodPoint"));
    EXPECT_FALSE(store().haveValue<engine::Size>("DesignSize"));
    EXPECT_FALSE(store().haveValue<float>("UseWidth"));
}

TEST_F(ScriptValueTest, images_and_frame_lists_are_loaded_into_the_engine_caches_at_once)
{
    engine::LogCapture capture;
    ScriptXMLparse("Script/LoadMedia.xml");

    // The picture is looked up by its full path, whereas the frames go by their bare names.
    engine::Texture* picture = engine::TextureCache::shared().get(
        engine::Files::shared().full_path("Script/pixel.png"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixels_wide(), 3);
    engine::SpriteFrame* right = engine::SpriteFrameCache::shared().get("card_right.png");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->rect(), engine::Rect(2, 0, 2, 2));
    EXPECT_NE(engine::SpriteFrameCache::shared().get("card_left.png"), nullptr);

    // What cannot be loaded is reported and the file goes on.
    EXPECT_TRUE(capture.contains("Script/missing.png"));
    EXPECT_EQ(capture.count("SCRIPT: LoadFrames Script/missing.frames"), 1u);
    EXPECT_EQ(ScriptData<std::string>("AfterMedia").Value(), "still read");

    // TearDown clears just the value store, so the shared caches are emptied here, or later tests
    // could find these entries. Draining the pool then releases objects still waiting in it.
    engine::SpriteFrameCache::shared().clear();
    engine::TextureCache::shared().clear();
    engine::ReleasePool::current().drain();
}
