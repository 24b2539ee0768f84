#pragma once
// Action base classes: something that changes a node over frame time.
//
// Lifecycle: the action manager (or a composite action) calls start_with_target(), then step(dt)
// once per frame until is_done(), then stop(). stop() is also called when the action is stopped
// early; it runs once per start. An action runs on one target at a time.
//
// Timing of interval actions: the first step after the start counts as time 0 (the frame in
// which the action was started already passed when it was added), every later step adds its dt.
// update(t) receives the progress t in 0..1; t reaches 1 exactly once, on the last step.
//
// Writing a custom interval action: derive from ActionInterval, pass the duration to its
// constructor, override update(t) (and start_with_target() to read the target's starting
// state, calling the base first). Inside composites (sequence, spawn, repeat) only update(t) is
// called, so per-frame quantities come from differences of t × duration, not from step().
//
// Ownership: actions come from create() factories (autoreleased); the action manager retains a
// running action, composites retain their inner actions. The target is a non-owning link that
// is valid while the action runs.

#include "engine/core/Ref.h"
#include "engine/nodes/Forward.h"

namespace engine {

class Action : public Ref {
public:
    static constexpr int invalid_tag = -1;

    virtual void start_with_target(Node* target);
    virtual void stop();
    // Advances by dt seconds of frame time.
    virtual void step(float dt) = 0;
    // Applies progress t in 0..1.
    virtual void update(float t);
    virtual bool is_done() const { return true; }

    // The node the action currently runs on; null when not running.
    Node* target() const { return m_target; }
    // The node the action was last started on (kept after stop, for the action manager).
    Node* original_target() const { return m_original_target; }
    bool is_running() const { return m_target != nullptr; }

    int tag() const { return m_tag; }
    void set_tag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    ~Action() override = default;

    // Composites call back into user code (a call step) that may stop this action, or stop and
    // start it again. Take run_serial() before such a call; interrupted(serial) afterwards says
    // whether the run that made the call is over.
    unsigned run_serial() const { return m_run_serial; }
    bool interrupted(unsigned serial) const { return !is_running() || m_run_serial != serial; }

private:
    Node* m_target { nullptr };
    Node* m_original_target { nullptr };
    int m_tag { invalid_tag };
    unsigned m_run_serial { 0 };
};

// An action with a known duration in seconds (0 for instants).
class FiniteTimeAction : public Action {
public:
    float duration() const { return m_duration; }
    void set_duration(float seconds) { m_duration = seconds < 0.0f ? 0.0f : seconds; }

protected:
    explicit FiniteTimeAction(float duration) { set_duration(duration); }

private:
    float m_duration { 0.0f };
};

// An action spread over its duration; see the timing rules above.
class ActionInterval : public FiniteTimeAction {
public:
    void start_with_target(Node* target) override;
    void step(float dt) override;
    bool is_done() const override { return m_elapsed >= duration(); }

    // Seconds since the start (the first step counts as 0).
    float elapsed() const { return m_elapsed; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}

private:
    float m_elapsed { 0.0f };
    bool m_first_tick { true };
};

// An action that happens at once: its first step calls update(1) and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    void start_with_target(Node* target) override;
    void step(float dt) override;
    bool is_done() const override { return m_done; }

protected:
    ActionInstant() : FiniteTimeAction(0.0f) {}

private:
    bool m_done { false };
};

} // namespace engine
