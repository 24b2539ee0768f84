// The gallery as a rendered-screen test: it builds, runs its actions, reacts to touches and
// draws what it shows where it shows it.

#include "host/gallery/Gallery.h"

#include "engine/backend/Backend.h"
#include "engine/media/Image.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/nodes/ui/Text.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/SdlScreenSurface.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

using engine::Vec2;
using engine::testing::FrameDriver;

// Gives each test its own FrameDriver with a new gallery scene on a 1280x720 surface. One frame
// has already run when the test body starts.
class Gallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::backend::install_for_tests();
        FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<FrameDriver>(options);
        m_driver->set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
        m_driver->run_scene(gallery::create_scene());
        m_driver->run_frames(1);
    }
    void TearDown() override
    {
        // The driver goes before the backend is uninstalled, the reverse of SetUp. Left to the
        // member's own destructor, it would outlive uninstall().
        m_driver.reset();
        engine::backend::uninstall();
    }

    template <typename T>
    T* node(std::string_view name)
    {
        // A node of another type comes back as null. EXPECT records that without ending the test,
        // so the null still reaches the caller.
        auto* found = dynamic_cast<T*>(gallery::find(&m_driver->scene(), name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Centre of a node in window points.
    Vec2 centre_of(engine::Node* n)
    {
        const engine::Size s = n->content_size();
        // Half the content size is the centre in the node's own coordinates; touches need it in
        // world space.
        return n->convert_to_world_space({ s.width / 2, s.height / 2 });
    }

    std::unique_ptr<FrameDriver> m_driver;
};

TEST_F(Gallery, widgets_react_to_touches)
{
    auto* button = node<engine::ui::Button>(gallery::press_button);
    auto* count = node<engine::ui::Text>(gallery::press_count);
    ASSERT_TRUE(button && count);
    m_driver->tap(centre_of(button));
    m_driver->tap(centre_of(button));
    EXPECT_EQ(count->string(), "pressed 2 times");
    EXPECT_TRUE(m_driver->log().contains("GALLERY: button pressed (2)"));

    auto* box = node<engine::ui::Widget>(gallery::check_box);
    m_driver->tap(centre_of(box));
    EXPECT_EQ(node<engine::ui::Text>(gallery::check_state)->string(), "selected");

    auto* edit = node<engine::ui::EditBox>(gallery::edit_box);
    m_driver->tap(centre_of(edit));
    ASSERT_TRUE(edit->is_editing());
    // The limit counts characters, not UTF-8 bytes: "hello " is 6, the two Chinese characters are
    // 2 and " and" is 4, which makes 12, though the kept text takes 16 bytes.
    edit->type_text("hello 麻将 and more");
    EXPECT_EQ(edit->text(), "hello 麻将 and"); // 12 characters at most

    m_driver->tap(centre_of(node<engine::Node>(gallery::menu_item)));
    EXPECT_TRUE(m_driver->log().contains("GALLERY: menu item activated"));

    // Dragging the list up from one of its rows scrolls it and presses nothing.
    auto* list = node<engine::ui::ListView>(gallery::list);
    // Items are counted from 0, so this is the second row, whose press would be logged as list
    // item 2.
    const Vec2 start = centre_of(list->item(1));
    m_driver->touch_began(start);
    // Eight moves of 10 points end 80 points up, and the release at that same spot adds nothing,
    // so the scroll offset is exactly 80.
    for (int i = 1; i <= 8; ++i)
        m_driver->touch_moved(start + Vec2 { 0, 10.0f * static_cast<float>(i) });
    m_driver->touch_ended(start + Vec2 { 0, 80 });
    EXPECT_EQ(list->scroll_offset(), 80.0f);
    EXPECT_FALSE(m_driver->log().contains("list item 2 pressed"));
}

TEST_F(Gallery, actions_move_the_counter_and_the_progress)
{
    auto* counter = node<engine::LabelAtlas>(gallery::counter);
    auto* bar = node<engine::ProgressTimer>(gallery::progress_bar);
    m_driver->run_for(1.5f);
    EXPECT_EQ(counter->string(), "6"); // a step every quarter second
    EXPECT_NEAR(bar->percentage(), 50.0f, 2.0f);
}

TEST_F(Gallery, the_screen_shows_the_felt_the_button_and_the_list)
{
    m_driver->run_frames(1);
    const std::string path = fresh_test_folder() + "gallery.png";
    ASSERT_FALSE(m_driver->capture(path).is_error());
    auto loaded = engine::load_image(path);
    ASSERT_FALSE(loaded.is_error());
    const engine::Image& image = loaded.value();
    // World y grows upwards while image rows count from the top, so (5, 5) reads pixel (5, 715).
    // Points need y above 0: at 0 the row would be 720, one past the last.
    auto at = [&](Vec2 p) { return image.pixel(static_cast<int>(p.x), static_cast<int>(720 - p.y)); };
    EXPECT_EQ(at({ 5, 5 }), engine::Color4B(20, 90, 60, 255)); // felt
    // The list's dark background at its left margin, blue rows inside.
    auto* list = node<engine::ui::ListView>(gallery::list);
    EXPECT_EQ(at(list->convert_to_world_space({ 5, 150 })), engine::Color4B(10, 40, 30, 255));
    const engine::Color4B row = at(centre_of(list->item(0)) + Vec2 { -100, 0 });
    EXPECT_GT(row.b, 150);
    EXPECT_LT(row.r, 120);
    // The button face is blue, its title white-ish somewhere along its middle line.
    auto* button = node<engine::ui::Button>(gallery::press_button);
    const Vec2 c = centre_of(button);
    EXPECT_GT(at(c + Vec2 { -90, 0 }).b, 150);
    // The scan tries up to 81 points across the centre and stops at the first bright one. It tests
    // red and green because blue is high on the button face as well.
    bool title = false;
    for (float x = -40; x <= 40 && !title; x += 1)
        title = at(c + Vec2 { x, 0 }).r > 200 && at(c + Vec2 { x, 0 }).g > 200;
    EXPECT_TRUE(title);
}
