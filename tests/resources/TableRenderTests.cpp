// The table drawn at 1280 x 720 by the software renderer, compared with a stored picture.
// KQ_UPDATE_GOLDEN=1 writes the stored picture again instead of comparing (after a deliberate
// change of the layout or the art; look at it before committing it).

#include "tests/resources/TablePackFixture.h"
#include "tests/resources/TableSample.h"

#include "engine/media/Image.h"
#include "engine/testing/SdlScreenSurface.h"
#include "tests/engine/platform/TestFolder.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The stored picture is a quarter of the screen each way, which keeps it small and makes the
// comparison indifferent to single-pixel differences of text rasterising.
constexpr int kShrink = 4;

engine::Image shrink(const engine::Image& image)
{
    engine::Image out(image.width / kShrink, image.height / kShrink);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < kShrink; ++dy) {
                for (int dx = 0; dx < kShrink; ++dx) {
                    engine::Color4B c = image.pixel(x * kShrink + dx, y * kShrink + dy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                }
            }
            const int n = kShrink * kShrink;
            out.set_pixel(x, y,
                { static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                    static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n) });
        }
    }
    return out;
}

class TableRender : public table_pack::TablePack {
protected:
    engine::Image render(const std::string& name)
    {
        driver().set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
        driver().run_frames(2);
        const std::string path = fresh_test_folder() + name;
        auto captured = driver().capture(path);
        EXPECT_FALSE(captured.is_error());
        auto loaded = engine::load_image(path);
        EXPECT_FALSE(loaded.is_error()) << path;
        std::printf("captured %s\n", path.c_str());
        return loaded.is_error() ? engine::Image() : loaded.value();
    }
};

TEST_F(TableRender, the_dealt_table_matches_its_stored_picture)
{
    table_pack::deal_sample(root());
    const engine::Image screen = render("table.png");
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 720);
    for (const std::string& line : log().lines())
        ADD_FAILURE() << line;

    const engine::Image small = shrink(screen);
    const std::string golden = std::string(KQ_SOURCE_DIR) + "/tests/resources/golden/table_dealt.png";
    if (const char* update = std::getenv("KQ_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_FALSE(engine::save_png(small, golden).is_error());
        GTEST_SKIP() << "stored " << golden;
    }
    auto stored = engine::load_image(golden);
    ASSERT_FALSE(stored.is_error()) << golden;
    ASSERT_EQ(stored.value().width, small.width);
    ASSERT_EQ(stored.value().height, small.height);
    // Tolerance: a pixel counts as different beyond 24 levels in a channel; at most 0.5 % may.
    int different = 0;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            engine::Color4B a = small.pixel(x, y), b = stored.value().pixel(x, y);
            if (std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24)
                ++different;
        }
    }
    EXPECT_LE(different, small.width * small.height / 200) << "pixels that differ from " << golden;
}

} // namespace
