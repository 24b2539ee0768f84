#include "MediaTestSupport.h"

#include "engine/core/Log.h"
#include "engine/media/Texture.h"

using namespace media_test;
using engine::Image;
using engine::LogCapture;
using engine::Texture;
using engine::TextureCache;

class TextureCacheTest : public MediaTest {
protected:
    TextureCache& cache() { return TextureCache::shared(); }
};

TEST_F(TextureCacheTest, loads_a_file_once_under_its_full_path)
{
    std::string full = put("public/card.png", png_bytes(gradient(4, 3)));
    Texture* first = cache().add_image("public/card.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixels_wide(), 4);
    EXPECT_EQ(first->pixels_high(), 3);
    EXPECT_EQ(first->key(), full);

    // A changed file on disk is not read again: the cache answers from memory, by name or path.
    put("public/card.png", png_bytes(gradient(9, 9)));
    EXPECT_EQ(cache().add_image("public/card.png"), first);
    EXPECT_EQ(cache().add_image(full), first);
    EXPECT_EQ(cache().get("public/card.png"), first);
    EXPECT_EQ(cache().size(), 1u);
    EXPECT_EQ(first->pixels_wide(), 4);

    // The cache keeps the texture alive after the frame's release pool drains.
    engine::ReleasePool::current().drain();
    EXPECT_EQ(first->reference_count(), 1u);
}

TEST_F(TextureCacheTest, missing_or_junk_files_give_null_with_a_log_line_and_are_retried)
{
    put("junk.png", "<html>502 Bad Gateway</html>");
    LogCapture log;
    EXPECT_EQ(cache().add_image("nothing.png"), nullptr);
    EXPECT_EQ(cache().add_image("junk.png"), nullptr);
    EXPECT_EQ(cache().add_image(""), nullptr);
    EXPECT_EQ(log.count("nothing.png"), 1u);
    EXPECT_EQ(log.count("junk.png"), 1u);
    EXPECT_EQ(cache().size(), 0u);

    // A file that appears later (a finished download) loads on the next request.
    put("nothing.png", png_bytes(gradient(2, 2)));
    EXPECT_NE(cache().add_image("nothing.png"), nullptr);
}

TEST_F(TextureCacheTest, generated_pixels_live_under_their_key_and_replace_an_older_entry)
{
    Texture* a = cache().add_image(gradient(2, 2), "capture:screen");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache().get("capture:screen"), a);
    EXPECT_EQ(cache().add_image("capture:screen"), a); // a key is never mistaken for a file

    a->retain(); // a sprite still showing the old pixels
    Texture* b = cache().add_image(gradient(3, 1), "capture:screen");
    EXPECT_NE(b, a);
    EXPECT_EQ(cache().get("capture:screen"), b);
    EXPECT_EQ(cache().size(), 1u);
    EXPECT_EQ(a->pixels_wide(), 2); // the sprite's texture is untouched
    a->release();

    LogCapture log;
    EXPECT_EQ(cache().add_image(Image(1, 1), ""), nullptr);
    EXPECT_TRUE(log.contains("TEXTURE:"));
}

TEST_F(TextureCacheTest, remove_and_remove_unused_drop_only_the_cache_reference)
{
    put("a.png", png_bytes(gradient(1, 1)));
    put("b.png", png_bytes(gradient(1, 1)));
    put("c.png", png_bytes(gradient(1, 1)));
    Texture* a = cache().add_image("a.png");
    Texture* b = cache().add_image("b.png");
    ASSERT_NE(cache().add_image("c.png"), nullptr);
    engine::ReleasePool::current().drain();

    engine::RefPtr<Texture> held_a = a;
    engine::RefPtr<Texture> held_b = b;
    cache().remove("a.png");
    EXPECT_EQ(cache().get("a.png"), nullptr);
    EXPECT_EQ(held_a->pixels_wide(), 1); // still valid for its holder

    cache().remove_unused();
    EXPECT_EQ(cache().get("c.png"), nullptr);
    EXPECT_EQ(cache().get("b.png"), b);

    cache().clear();
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_EQ(held_b->reference_count(), 1u);
}
