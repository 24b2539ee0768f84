// The geometry behind nine-slice images and progress timers, case by case.

#include "KindsTestSupport.h"

#include "engine/nodes/detail/NineSlice.h"
#include "engine/nodes/detail/ProgressGeometry.h"

#include <vector>

using engine::Rect;
using engine::Vec2;
using namespace engine::detail;

TEST(NineSliceGeometry, corners_keep_their_size_and_the_centre_stretches)
{
    // A 30 x 30 image at (10, 20) of its texture, insets leaving 10-pixel borders.
    auto patches = nine_slice({ 10, 20, 30, 30 }, { 10, 10, 10, 10 }, { 100, 60 });
    // Top-left: source at the rect's corner, drawn at the node's top-left.
    EXPECT_EQ(patches[0].source, Rect(10, 20, 10, 10));
    EXPECT_EQ(patches[0].destination, Rect(0, 50, 10, 10));
    // Centre: the middle 10 x 10 stretched to 80 x 40.
    EXPECT_EQ(patches[4].source, Rect(20, 30, 10, 10));
    EXPECT_EQ(patches[4].destination, Rect(10, 10, 80, 40));
    // Bottom-right.
    EXPECT_EQ(patches[8].source, Rect(30, 40, 10, 10));
    EXPECT_EQ(patches[8].destination, Rect(90, 0, 10, 10));
}

TEST(NineSliceGeometry, no_insets_means_thirds_and_small_sizes_shrink_the_caps)
{
    EXPECT_EQ(default_cap_insets({ 30, 60 }), Rect(10, 20, 10, 20));
    // 30 x 30 with thirds, drawn 10 wide: caps of 10 + 10 shrink to 5 + 5, no centre.
    auto patches = nine_slice({ 0, 0, 30, 30 }, {}, { 10, 30 });
    EXPECT_EQ(patches[3].destination, Rect(0, 10, 5, 10));
    EXPECT_EQ(patches[4].destination.size.width, 0.0f);
    EXPECT_EQ(patches[5].destination, Rect(5, 10, 5, 10));
    // Insets reaching outside the image are cut to it.
    auto cut = nine_slice({ 0, 0, 20, 20 }, { 15, 15, 50, 50 }, { 40, 40 });
    for (const auto& p : cut) {
        EXPECT_GE(p.source.size.width, 0.0f);
        EXPECT_LE(p.source.max_x(), 20.0f);
        EXPECT_LE(p.source.max_y(), 20.0f);
    }
}

struct BarCase {
    const char* name;
    float percentage;
    Vec2 midpoint;
    Vec2 rate;
    bool reverse;
    std::vector<Rect> rects;
};

class BarGeometry : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarGeometry, shows_the_expected_part)
{
    const BarCase& c = GetParam();
    BarRegion region = progress_bar_region(c.percentage, c.midpoint, c.rate, c.reverse);
    std::vector<Rect> got(region.begin(), region.end());
    ASSERT_EQ(got.size(), c.rects.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].origin.x, c.rects[i].origin.x, 1e-5f) << c.name;
        EXPECT_NEAR(got[i].origin.y, c.rects[i].origin.y, 1e-5f) << c.name;
        EXPECT_NEAR(got[i].size.width, c.rects[i].size.width, 1e-5f) << c.name;
        EXPECT_NEAR(got[i].size.height, c.rects[i].size.height, 1e-5f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarGeometry,
    ::testing::Values(BarCase { "from_left", 30, { 0, 0.5f }, { 1, 0 }, false, { { 0, 0, 0.3f, 1 } } },
                      BarCase { "from_right", 30, { 1, 0.5f }, { 1, 0 }, false, { { 0.7f, 0, 0.3f, 1 } } },
                      BarCase { "from_centre", 50, { 0.5f, 0.5f }, { 1, 0 }, false, { { 0.25f, 0, 0.5f, 1 } } },
                      BarCase { "upwards", 25, { 0.5f, 0 }, { 0, 1 }, false, { { 0, 0, 1, 0.25f } } },
                      BarCase { "both_axes", 50, { 0.5f, 0.5f }, { 1, 1 }, false, { { 0.25f, 0.25f, 0.5f, 0.5f } } },
                      BarCase { "reversed_shows_the_rest", 30, { 0, 0.5f }, { 1, 0 }, true, { { 0.3f, 0, 0.7f, 1 } } },
                      BarCase { "reversed_from_centre", 50, { 0.5f, 0.5f }, { 1, 0 }, true,
                                { { 0, 0, 0.25f, 1 }, { 0.75f, 0, 0.25f, 1 } } },
                      BarCase { "empty", 0, { 0, 0.5f }, { 1, 0 }, false, {} },
                      BarCase { "over_full_is_full", 250, { 0, 0.5f }, { 1, 0 }, false, { { 0, 0, 1, 1 } } }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RadialGeometry, sweeps_clockwise_from_twelve)
{
    EXPECT_TRUE(progress_radial_fan(0, { 0.5f, 0.5f }, false).empty());
    // A quarter: centre, twelve o'clock, the top-right corner, three o'clock.
    auto quarter = progress_radial_fan(25, { 0.5f, 0.5f }, false);
    ASSERT_EQ(quarter.size(), 4u);
    EXPECT_EQ(quarter[1], Vec2(0.5f, 1));
    EXPECT_EQ(quarter[2], Vec2(1, 1));
    EXPECT_NEAR(quarter[3].x, 1.0f, 1e-5f);
    EXPECT_NEAR(quarter[3].y, 0.5f, 1e-5f);
    // Reversed, the same quarter on the left.
    auto left = progress_radial_fan(25, { 0.5f, 0.5f }, true);
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[2], Vec2(0, 1));
    EXPECT_NEAR(left[3].x, 0.0f, 1e-5f);
    // Full: all four corners and back to twelve.
    EXPECT_EQ(progress_radial_fan(100, { 0.5f, 0.5f }, false).size(), 7u);
}
