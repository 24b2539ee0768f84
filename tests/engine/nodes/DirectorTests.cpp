/*
 * Drives the Director frame by frame through a FrameDriver and checks what happens in a frame and
 * in which order, how scenes are switched, how animation stops and what a reset clears. Director,
 * Scheduler, ActionManager and MainThreadQueue are reached through process-wide instances, so
 * state could leak from test to test. The end of a FrameDriver's scope clears the running scene,
 * the actions and the schedules. The last test plugs a recording surface into the driver to see
 * where the drawing goes.
 */
#include "engine/actions/Actions.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

// Counts drawing apart from schedule ticks, so a test can tell whether both halves of a frame ran
// or stopped together.
class DrawCounter final : public Node {
public:
    int draws { 0 };
    void draw(Canvas&, const AffineTransform&) override { ++draws; }
};

} // namespace

TEST(Director, a_frame_runs_queue_schedules_actions_then_drains_the_pool_in_that_order)
{
    FrameDriver driver;
    std::vector<std::string> order;
    Node* node = Node::create();
    driver.scene().add_child(node);
    node->schedule("schedule", [&](float) { order.push_back("schedule"); });
    // The sequence takes no time and repeats forever, yet the expected list holds "action" once: a
    // repeat must not spin within a single frame.
    node->run_action(RepeatForever::create(Sequence::create(DelayTime::create(0.0f), CallFunc::create([&] {
        order.push_back("action");
    }))));
    // Posted after the schedule and the action were set up, yet expected first, so the order comes
    // from the frame and not from registration.
    MainThreadQueue::main().post([&] { order.push_back("queue"); });
    // Its destructor marks the moment of the drain. The new object starts with one reference,
    // which autorelease hands to the pool, so it dies when the pool lets go.
    struct Sentinel final : Ref {
        std::vector<std::string>& order;
        explicit Sentinel(std::vector<std::string>& o) : order(o) {}
        ~Sentinel() override { order.push_back("drain"); }
    };
    (new Sentinel(order))->autorelease();

    driver.run_frames(1);
    EXPECT_EQ(order, (std::vector<std::string> { "queue", "schedule", "action", "drain" }));
    EXPECT_EQ(Director::main().frame_count(), 1u);
}

TEST(Director, replace_scene_switches_at_the_next_frame)
{
    FrameDriver driver;
    Scene* first = &driver.scene();
    Node* old_child = Node::create();
    first->add_child(old_child);
    int old_ticks = 0;
    old_child->schedule("tick", [&](float) { ++old_ticks; });

    Scene* second = Scene::create();
    // The request waits for the next frame, so code running in the old scene does not lose it
    // halfway through.
    Director::main().replace_scene(second);
    EXPECT_EQ(Director::main().running_scene(), first); // still the old one until the frame starts
    // Two frames give the old schedule a chance to fire if the cleanup came late.
    driver.run_frames(2);
    EXPECT_EQ(Director::main().running_scene(), second);
    EXPECT_TRUE(second->is_running());
    EXPECT_EQ(old_ticks, 0); // the old scene was cleaned up before the frame's schedules ran
}

TEST(Director, no_frames_while_animation_is_stopped)
{
    FrameDriver driver;
    auto* counter = create_node<DrawCounter>();
    driver.scene().add_child(counter);
    int ticks = 0;
    counter->schedule("tick", [&](float) { ++ticks; });

    driver.run_frames(2);
    Director::main().stop_animation();
    // None of these five calls may tick or draw, and the direct call to frame below reports the
    // refusal by returning false. Both counters therefore stay at 2.
    driver.run_frames(5);
    EXPECT_FALSE(Director::main().frame(1.0f / 60, &driver.null_canvas()));
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(counter->draws, 2);
    Director::main().start_animation();
    driver.run_frames(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(counter->draws, 3);
}

TEST(Director, settings_refuse_nonsense_and_end_requests_quit)
{
    // The first size is the design size, the second the window size. The scene takes its content
    // size from the window.
    FrameDriver driver(FrameDriver::Options { { 1280, 720 }, { 1920, 1080 } });
    Director& director = Director::main();
    EXPECT_EQ(director.design_size(), (Size { 1280, 720 }));
    EXPECT_EQ(director.window_size(), (Size { 1920, 1080 }));
    EXPECT_EQ(driver.scene().content_size(), (Size { 1920, 1080 }));

    LogCapture quiet;
    director.set_animation_interval(0.0f);
    // One zero side is enough to refuse the whole size. Each refused setting keeps its previous
    // value and logs one line, hence the count of 2.
    director.set_window_size({ 0, 100 });
    EXPECT_FLOAT_EQ(director.animation_interval(), 1.0f / 60.0f);
    EXPECT_EQ(director.window_size(), (Size { 1920, 1080 }));
    EXPECT_EQ(quiet.count("DIRECTOR:"), 2u);

    EXPECT_FALSE(director.is_quit_requested());
    director.end();
    EXPECT_TRUE(director.is_quit_requested());
}

TEST(Director, reset_ends_the_scene_and_forgets_everything)
{
    // Declared outside the block so that it outlives the driver and can tell whether the node was
    // destroyed with it.
    WeakPtr<Node> weak;
    {
        FrameDriver driver;
        Node* node = Node::create();
        weak = node;
        driver.scene().add_child(node);
        // Ten seconds long, so it is still running after the single frame. The zero counts below
        // must come from the teardown, not from the action having finished.
        node->run_action(MoveBy::create(10.0f, { 1, 1 }));
        node->schedule("tick", [](float) {});
        driver.run_frames(1);
    }
    EXPECT_FALSE(weak);
    EXPECT_EQ(Director::main().running_scene(), nullptr);
    EXPECT_EQ(ActionManager::main().number_of_running_actions(), 0u);
    EXPECT_EQ(Scheduler::main().size(), 0u);
}

TEST(Director, view_and_statistics_are_recorded_until_reset)
{
    Director& director = Director::main();
    // Starts from a known state, because no FrameDriver sets one up here. The surface attributes
    // are static in GLView and have a reset of their own, called at both ends of the test to keep
    // them from reaching other tests.
    director.reset();
    GLView::reset_surface_attributes();
    EXPECT_FALSE(GLView::surface_attributes_requested());
    GLView::set_surface_attributes({ 5, 6, 5, 0, 16, 0 });
    EXPECT_TRUE(GLView::surface_attributes_requested());
    EXPECT_EQ(GLView::surface_attributes(), (SurfaceAttributes { 5, 6, 5, 0, 16, 0 }));

    EXPECT_EQ(director.gl_view(), nullptr);
    director.set_gl_view(GLView::create("view"));
    director.set_display_stats(true);
    // Without a reference held by the director, the view would be destroyed by this drain.
    ReleasePool::current().drain();
    ASSERT_NE(director.gl_view(), nullptr) << "the director keeps its view";
    EXPECT_EQ(director.gl_view()->name(), "view");
    EXPECT_TRUE(director.is_display_stats());

    director.reset();
    EXPECT_EQ(director.gl_view(), nullptr);
    EXPECT_FALSE(director.is_display_stats());
    GLView::reset_surface_attributes();
}

TEST(FrameDriver, frames_are_drawn_into_a_plugged_in_surface_which_captures_them)
{
    // Counts frame brackets and remembers the path instead of writing a file. It has its own
    // NullCanvas, so its rectangle count is separate from that of the driver's canvas.
    struct RecordingSurface final : engine::testing::ScreenSurface {
        engine::testing::NullCanvas canvas_;
        int begun { 0 };
        int ended { 0 };
        std::string saved;
        Canvas& canvas() override { return canvas_; }
        void begin_frame() override { ++begun; }
        void end_frame() override { ++ended; }
        Result<void> save_png(const std::string& path) override
        {
            saved = path;
            return {};
        }
    };
    // Fills one rectangle per draw, which makes rects_filled equal to the number of frames drawn
    // on that canvas.
    struct Tile final : Node {
        void draw(Canvas& canvas, const AffineTransform& world) override { canvas.fill_rect({ 0, 0, 1, 1 }, world, {}); }
    };

    FrameDriver driver;
    driver.scene().add_child(create_node<Tile>());
    EXPECT_TRUE(driver.capture("frame.png").is_error()); // nothing to capture from yet
    driver.run_frames(1);
    EXPECT_EQ(driver.null_canvas().rects_filled(), 1u);

    auto surface = std::make_unique<RecordingSurface>();
    // Taken before the move, since the unique pointer is empty afterwards. It stays usable only
    // while the driver keeps this surface.
    RecordingSurface* raw = surface.get();
    driver.set_surface(std::move(surface));
    driver.run_frames(3);
    EXPECT_EQ(raw->begun, 3);
    EXPECT_EQ(raw->ended, 3);
    EXPECT_EQ(raw->canvas_.rects_filled(), 3u);
    // Still 1 from the frame before the surface was set: once plugged in, the surface's canvas
    // replaces the built-in one rather than adding to it.
    EXPECT_EQ(driver.null_canvas().rects_filled(), 1u);
    EXPECT_FALSE(driver.capture("frame.png").is_error());
    EXPECT_EQ(raw->saved, "frame.png");
}
