#pragma once
// Events handed to listeners. A listener may stop an event's propagation: listeners after it
// (in dispatch order) do not see it.

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Forward.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    virtual ~Event() = default;
    Type type() const { return m_type; }

    void stop_propagation() { m_stopped = true; }
    bool is_stopped() const { return m_stopped; }
    // The node of the listener being called (null for listeners without a node).
    Node* current_target() const { return m_current_target; }

    // Dispatcher only.
    void set_current_target(Node* node) { m_current_target = node; }
    void reset_propagation() { m_stopped = false; }

protected:
    explicit Event(Type type) : m_type(type) {}

private:
    Type m_type;
    bool m_stopped { false };
    Node* m_current_target { nullptr };
};

class EventTouch final : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    EventTouch(Phase phase, std::vector<Touch*> touches) : Event(Type::Touch), m_phase(phase), m_touches(std::move(touches)) {}
    Phase phase() const { return m_phase; }
    // Every touch of this dispatch (valid during the callbacks only).
    const std::vector<Touch*>& touches() const { return m_touches; }

private:
    Phase m_phase;
    std::vector<Touch*> m_touches;
};

class EventKeyboard final : public Event {
public:
    enum class Action { Pressed, Released };

    EventKeyboard(KeyCode key, Action action) : Event(Type::Keyboard), m_key(key), m_action(action) {}
    KeyCode key() const { return m_key; }
    bool is_pressed() const { return m_action == Action::Pressed; }

private:
    KeyCode m_key;
    Action m_action;
};

class EventCustom final : public Event {
public:
    explicit EventCustom(std::string_view name, void* user_data = nullptr)
        : Event(Type::Custom), m_name(name), m_user_data(user_data) {}
    const std::string& name() const { return m_name; }
    // Not owned; valid during the dispatch.
    void* user_data() const { return m_user_data; }

private:
    std::string m_name;
    void* m_user_data { nullptr };
};

} // namespace engine
