/*
 * Sends key and named custom events through a frame driver and records what is heard as strings,
 * so one comparison checks both content and order. Layers get keys through their virtual handlers
 * once the keyboard is enabled, while other listeners are registered with the dispatcher under a
 * fixed priority or an event name.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

class KeyRecorder final : public Layer {
public:
    std::vector<std::string> keys;
    void on_key_pressed(KeyCode key, Event&) override { keys.push_back("down " + std::to_string(key_code_value(key))); }
    void on_key_released(KeyCode key, Event&) override { keys.push_back("up " + std::to_string(key_code_value(key))); }
};

} // namespace

TEST(KeyEvents, back_and_backspace_keep_their_codes_and_reach_layers_with_keys_on)
{
    FrameDriver driver;
    EXPECT_EQ(key_code_value(KeyCode::Back), 6);
    EXPECT_EQ(key_code_value(KeyCode::Backspace), 7);

    auto* layer = create_node<KeyRecorder>();
    driver.scene().add_child(layer);
    driver.key(KeyCode::Back); // keys off: nothing
    layer->set_keyboard_enabled(true);
    // key sends a press and a release, while key_released and key_pressed send one half each, so
    // these three calls give four entries.
    driver.key(KeyCode::Back);
    driver.key_released(KeyCode::Backspace);
    layer->set_visible(false); // keys do not depend on visibility
    driver.key_pressed(KeyCode::Enter);
    EXPECT_EQ(layer->keys, (std::vector<std::string> { "down 6", "up 6", "up 7", "down 9" }));

    SCOPED_TRACE("a layer outside the running tree hears nothing");
    layer->keys.clear();
    // Holds the layer through its removal from the tree, since keys is read afterwards.
    RefPtr<Node> keep(layer);
    layer->remove_from_parent(Cleanup::No);
    driver.key(KeyCode::Back);
    EXPECT_TRUE(layer->keys.empty());
}

TEST(KeyEvents, stopping_propagation_ends_the_dispatch)
{
    FrameDriver driver;
    std::vector<std::string> heard;
    auto add = [&](const std::string& name, int priority, bool stop) {
        auto* listener = EventListenerKeyboard::create();
        // name and stop are copied because the closure runs after add has returned.
        listener->on_key_released = [&heard, name, stop](KeyCode, Event& event) {
            heard.push_back(name);
            if (stop)
                event.stop_propagation();
        };
        EventDispatcher::main().add_listener_with_fixed_priority(listener, priority);
    };
    // Added against the order of their priorities, so the result must come from the numbers: 1
    // runs before 2 and stops the event there.
    add("second", 2, false);
    add("first", 1, true);
    driver.key(KeyCode::Back);
    EXPECT_EQ(heard, (std::vector<std::string> { "first" }));
}

TEST(CustomEvents, listeners_hear_their_event_by_name_and_may_remove_themselves)
{
    FrameDriver driver;
    std::vector<std::string> heard;
    // Declared before the listener is made because the closure captures the variable by reference.
    // It is read only when the event fires, after the assignment.
    EventListenerCustom* once = nullptr;
    once = EventDispatcher::main().add_custom_listener("event_renderer_recreated", [&](EventCustom& event) {
        heard.push_back("once " + event.name());
        EventDispatcher::main().remove_listener(once);
    }, -1);
    EventDispatcher::main().add_custom_listener("event_renderer_recreated", [&](EventCustom& event) {
        // user_data is untyped, so this cast holds only while every sender of this event name
        // passes a pointer to an int.
        heard.push_back("always " + std::to_string(*static_cast<int*>(event.user_data())));
    });
    EventDispatcher::main().add_custom_listener("other", [&](EventCustom&) { heard.push_back("other"); });

    int payload = 42;
    driver.custom_event("event_renderer_recreated", &payload);
    driver.custom_event("event_renderer_recreated", &payload);
    // The first event reaches both listeners and the second only the one that stayed, which gives
    // three entries.
    EXPECT_EQ(heard, (std::vector<std::string> { "once event_renderer_recreated", "always 42", "always 42" }));

    SCOPED_TRACE("removal by name");
    EventDispatcher::main().remove_custom_listeners("event_renderer_recreated");
    heard.clear();
    driver.custom_event("event_renderer_recreated", &payload);
    driver.custom_event("other");
    EXPECT_EQ(heard, (std::vector<std::string> { "other" }));
}
