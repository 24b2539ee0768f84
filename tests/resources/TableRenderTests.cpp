// The table drawn at 1280 x 720 by the software renderer, compared with a stored picture.
// KQ_UPDATE_GOLDEN=1 writes the stored picture again instead of comparing (after a deliberate
// change of the layout or the art; look at it before committing it).

#include "tests/resources/TablePackFixture.h"
#include "tests/resources/TableSample.h"

#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "engine/media/Image.h"
#include "engine/testing/SdlScreenSurface.h"
#include "tests/engine/platform/TestFolder.h"
#include "tests/support/StoredPicture.h"

#include <cstdio>
#include <cstdlib>

namespace {

class TableRender : public table_pack::TablePack {
protected:
    engine::Image render(const std::string& name)
    {
        driver().set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
        driver().run_frames(2);
        if (m_folder.empty())
            m_folder = fresh_test_folder();
        const std::string path = m_folder + name;
        auto captured = driver().capture(path);
        EXPECT_FALSE(captured.is_error());
        auto loaded = engine::load_image(path);
        EXPECT_FALSE(loaded.is_error()) << path;
        std::printf("captured %s\n", path.c_str());
        return loaded.is_error() ? engine::Image() : loaded.value();
    }

private:
    std::string m_folder;
};

TEST_F(TableRender, the_dealt_table_matches_its_stored_picture)
{
    table_pack::deal_sample(root());
    const engine::Image screen = render("table.png");
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 720);
    for (const std::string& line : log().lines())
        ADD_FAILURE() << line;

    const engine::Image small = test_support::shrink_picture(screen);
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
    const int different = test_support::count_different_pixels(small, stored.value());
    EXPECT_LE(different, small.width * small.height / 200) << "pixels that differ from " << golden;
}

} // namespace

namespace {

// The name of a widget, for messages.
std::string name_of(engine::Node* node)
{
    WidgetUserInfo* info = WidgetFun::getUserInfo(node);
    return info ? info->kName : "(unnamed)";
}

// Every visible drawn part of a panel must lie on the 1280 x 720 screen (one pixel of slack).
void expect_on_screen(engine::Node* node, const std::string& panel)
{
    if (!node->is_visible())
        return;
    // A slider is a menu as large as the window; its knob is the part that is drawn.
    WidgetUserInfo* info = WidgetFun::getUserInfo(node);
    const bool slider = info && info->kType == "WidgetSider";
    const engine::Size size = node->content_size();
    if (!slider && size.width > 0 && size.height > 0) {
        for (engine::Point corner : { engine::Point { 0, 0 }, engine::Point { size.width, size.height } }) {
            engine::Point p = node->convert_to_world_space(corner);
            EXPECT_TRUE(p.x >= -1 && p.x <= 1281 && p.y >= -1 && p.y <= 721)
                << panel << ": " << name_of(node) << " reaches (" << p.x << ", " << p.y << ")";
        }
    }
    for (engine::Node* child : node->get_children())
        expect_on_screen(child, panel);
}

} // namespace

TEST_F(TableRender, every_panel_fits_the_screen_when_shown)
{
    table_pack::deal_sample(root());
    const char* panels[]
        = { "GameJieSuanNode", "PrivateEndPlane", "PrivateDismissPlane", "GameTalkPlane", "GameSetPlane",
              "GameMaterPlane", "GameRecordControlPlane", "GameHaiDiNode", "TuoGuanStateNode", "FreeStateNode",
              "HomeDismissPrivatePlane", "PlaneGameEndLastCard", "GameEndNiaoCardAni", "TalkImagic", "ChiCardBg" };
    for (const char* panel : panels) {
        WidgetFun::setVisible(root(), panel, true);
        expect_on_screen(widget(panel), panel);
    }
    // Each panel drawn alone over the dealt table, for a person to look at.
    for (const char* panel : panels)
        WidgetFun::setVisible(root(), panel, false);
    for (const char* panel : { "GameJieSuanNode", "PrivateEndPlane", "GameTalkPlane", "GameMaterPlane" }) {
        WidgetFun::setVisible(root(), panel, true);
        render(std::string(panel) + ".png");
        WidgetFun::setVisible(root(), panel, false);
    }
    for (const std::string& line : log().lines())
        ADD_FAILURE() << line;
}
