#pragma once
// Actions made of actions: sequence, spawn, repeat, repeat forever.
//
// Sequence: its children one after the other. Time that passes the end of one child within a
// frame goes to the next, and every child due in one frame runs in that frame, in order (two
// calls at the same moment both run, first one first). Spawn: its children together; it lasts
// as long as the longest. Repeat: a child n times in a row, carrying time over like a sequence.
// RepeatForever: a child again and again until stopped; never done, so it cannot be part of a
// sequence.
//
// A child callback may stop the composite (stop_all_actions, remove_from_parent): the composite
// then does nothing more in that frame. Composites retain their children. Factories return
// autoreleased actions, or null (logged) when given a null child.

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class Sequence final : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    template<typename... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions*... rest)
    {
        return create(std::vector<FiniteTimeAction*> { first, rest... });
    }

    void start_with_target(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<float> m_starts; // start time of each child, seconds from the sequence's start
    std::size_t m_current { 0 };
    bool m_current_started { false };
};

class Spawn final : public ActionInterval {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template<typename... Actions>
    static Spawn* create(FiniteTimeAction* first, Actions*... rest)
    {
        return create(std::vector<FiniteTimeAction*> { first, rest... });
    }

    void start_with_target(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

class Repeat final : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void start_with_target(Node* target) override;
    void stop() override;
    void update(float t) override;
    unsigned times() const { return m_times; }

private:
    Repeat(FiniteTimeAction* action, unsigned times);

    RefPtr<FiniteTimeAction> m_action;
    unsigned m_times;
    unsigned m_completed { 0 };
};

class RepeatForever final : public Action {
public:
    static RepeatForever* create(ActionInterval* action);

    void start_with_target(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool is_done() const override { return false; }

private:
    explicit RepeatForever(ActionInterval* action) : m_action(action) {}

    RefPtr<ActionInterval> m_action;
};

} // namespace engine
