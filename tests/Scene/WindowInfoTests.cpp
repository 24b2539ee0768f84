// The stretch of the design size over the window, and its undoing for one node.

#include "SceneFixture.h"

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"

#include <cmath>

using engine::Size;
using engine::Vec2;

namespace {

// Checks how WindowInfo turns the ratio of window size to design size into node scales, and how
// that stretch is undone for a single node. The make() helper stores the design size in the script
// constants and the window size in the Director, then asks for the WindowInfo instance, so the
// sizes must be set before the instance is used. These objects are shared by the whole process, so
// the fixture calls forget_start_up() around each test and resets the Director afterwards.
class WindowInfoTest : public ::testing::Test {
protected:
    void SetUp() override { scene_test::forget_start_up(); }
    void TearDown() override
    {
        scene_test::forget_start_up();
        engine::Director::main().reset();
    }

    WindowInfo& make(Size use, Size window)
    {
        ScriptDataManager::getInterface()->setValue("UseWidth", use.width);
        ScriptDataManager::getInterface()->setValue("UseHeight", use.height);
        engine::Director::main().set_window_size(window);
        return WindowInfo::Instance();
    }
};

TEST_F(WindowInfoTest, stretch_and_its_inverse_follow_window_over_use_size)
{
    struct Case {
        Size window;
        float sx, sy;
    };
    // The middle row has a different aspect from the design size: 1280 / 1280 is 1 across, while
    // 960 / 720 is 4/3 up, so swapped axes would show.
    const Case cases[]
        = { { { 1920, 1080 }, 1.5f, 1.5f }, { { 1280, 960 }, 1.0f, 4.0f / 3.0f }, { { 2560, 1080 }, 2.0f, 1.5f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width);
        // SetUp runs once per test, not once per row, so the start-up state is dropped here before
        // make() stores the next window.
        scene_test::forget_start_up();
        WindowInfo& info = make({ 1280, 720 }, c.window);
        EXPECT_EQ(info.getUseSize(), Size(1280, 720));
        EXPECT_EQ(info.getWinSize(), c.window);
        EXPECT_EQ(info.getCenter(), Vec2(640, 360));

        engine::RefPtr<engine::Node> node = engine::Node::create();
        info.changWinSize(node.get());
        EXPECT_FLOAT_EQ(node->scale_x(), c.sx);
        EXPECT_FLOAT_EQ(node->scale_y(), c.sy);
        // The node still carries the stretch from changWinSize, yet the expected scale is 1 / 1.5
        // and not 1: the scale is replaced, not multiplied.
        info.BackWinSize(node.get());
        EXPECT_FLOAT_EQ(node->scale_x(), 1.0f / c.sx);
        EXPECT_FLOAT_EQ(node->scale_y(), 1.0f / c.sy);

        // This is the design aspect over the window aspect. For 1280 x 960 it is 1.778 / 1.333 =
        // 4/3, and the height scale below is its reciprocal, 0.75.
        const float widthScale = (1280.0f / 720.0f) / (c.window.width / c.window.height);
        EXPECT_FLOAT_EQ(info.getChangeWidthScale(), widthScale);
        EXPECT_FLOAT_EQ(info.getChangeHeightScale(), (720.0f / 1280.0f) / (c.window.height / c.window.width));
        info.changWidthScale(node.get());
        EXPECT_FLOAT_EQ(node->scale_x(), widthScale);

        EXPECT_EQ(info.getRealPos({ 100, 10 }), Vec2(100 * c.sx, 10 * c.sy));
        EXPECT_EQ(info.getRealSize({ 100, 10 }), Size(100 * c.sx, 10 * c.sy));
    }
}

TEST_F(WindowInfoTest, back_win_size_keeps_the_aspect_and_shifts_by_mode)
{
    // Stretched 2 across and 1.5 up: X scales the height by 2 / 1.5 so that both axes grow by 2;
    // Y scales the width by 1.5 / 2 so that both grow by 1.5.
    WindowInfo& info = make({ 1280, 720 }, { 2560, 1080 });
    struct Case {
        int mode;
        Vec2 moved; // from (100, 100), for a node 100 x 50
    };
    // d = trunc(50 x (1 - 4/3) / 2) = -8; |mode| > 10 moves up by mode x (1 - 4/3).
    const Case xCases[] = {
        { 0, { 100, 100 } },
        { 3, { 100, 100 } },
        { 10, { 100, 100 } },
        { 1, { 100, 92 } },
        { 2, { 100, 108 } },
        { 20, { 100, 100 - 20.0f / 3 } },
        { -20, { 100, 100 + 20.0f / 3 } },
    };
    for (const Case& c : xCases) {
        SCOPED_TRACE(c.mode);
        // A fresh node per row keeps the shifts of earlier modes from adding up.
        engine::RefPtr<engine::Node> node = engine::Node::create();
        node->set_content_size(100, 50);
        node->set_position(100, 100);
        info.BackWinSizeX(node.get(), c.mode);
        EXPECT_FLOAT_EQ(node->scale_y(), 4.0f / 3.0f);
        EXPECT_FLOAT_EQ(node->scale_x(), 1.0f);
        EXPECT_NEAR(node->position().x, c.moved.x, 1e-4);
        // The tolerance is tight enough to notice a lost truncation: without it mode 1 would land
        // on 91.67 instead of 92.
        EXPECT_NEAR(node->position().y, c.moved.y, 1e-4);
    }

    // d = trunc(50 x (1 - 0.75) / 2) = 6: mode 1 moves left, mode 2 down.
    const Case yCases[] = { { 0, { 100, 100 } }, { 1, { 94, 100 } }, { 2, { 100, 94 } }, { 30, { 100, 107.5f } } };
    // The sideways shift of mode 1 is also taken from the height of 50; the width of 100 would
    // give 12 instead of 6. Mode 30 moves up by 30 x 0.25 = 7.5.
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.mode);
        engine::RefPtr<engine::Node> node = engine::Node::create();
        node->set_content_size(100, 50);
        node->set_position(100, 100);
        info.BackWinSizeY(node.get(), c.mode);
        EXPECT_FLOAT_EQ(node->scale_x(), 0.75f);
        EXPECT_FLOAT_EQ(node->scale_y(), 1.0f);
        EXPECT_NEAR(node->position().x, c.moved.x, 1e-4);
        EXPECT_NEAR(node->position().y, c.moved.y, 1e-4);
    }
}

TEST_F(WindowInfoTest, show_size_is_a_free_slot_and_a_missing_use_size_stretches_nothing)
{
    // The capture is opened before Instance() is called, so that a message logged during that call
    // is caught.
    engine::LogCapture log;
    engine::Director::main().set_window_size({ 1920, 1080 });
    WindowInfo& info = WindowInfo::Instance();
    EXPECT_TRUE(log.contains("UseWidth Can't Find ScriptConstValue"));
    EXPECT_EQ(info.getShowSize(), Size(0, 0));
    info.setShowSize({ 3, 4 });
    EXPECT_EQ(info.getShowSize(), Size(3, 4));

    engine::RefPtr<engine::Node> node = engine::Node::create();
    info.changWinSize(node.get());
    // The window is 1920 x 1080, but without a design size there is no ratio to form, so the
    // scales must stay at 1.
    EXPECT_EQ(node->scale_x(), 1.0f);
    EXPECT_EQ(node->scale_y(), 1.0f);
    EXPECT_EQ(info.getChangeWidthScale(), 1.0f);
    // A null node must be tolerated; the check is simply that the call returns.
    info.changWinSize(nullptr);
}

} // namespace
