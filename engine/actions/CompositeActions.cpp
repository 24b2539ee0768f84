#include "engine/actions/CompositeActions.h"

#include "engine/core/Macros.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Null children are refused as a whole: a sequence with a hole would silently skip a step.
bool take_children(const std::vector<FiniteTimeAction*>& actions, std::vector<RefPtr<FiniteTimeAction>>& out)
{
    for (FiniteTimeAction* action : actions) {
        ENGINE_FAIL_IF(!action, false, "ACTION: null action in a composite of %zu", actions.size());
        out.emplace_back(action);
    }
    return true;
}

// t × duration loses the last bit now and then: a child whose end is closer than this counts
// as reached, so a boundary that falls exactly on a frame is not pushed to the next frame.
constexpr float boundary_tolerance = 1e-5f;

} // namespace

// --- Sequence ----------------------------------------------------------------------------------

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions)
{
    std::vector<RefPtr<FiniteTimeAction>> children;
    if (!take_children(actions, children))
        return nullptr;
    float total = 0.0f;
    for (auto& child : children)
        total += child->duration();
    auto* sequence = new Sequence(std::move(children), total);
    sequence->autorelease();
    return sequence;
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration)
    , m_actions(std::move(actions))
{
    float start = 0.0f;
    for (auto& child : m_actions) {
        m_starts.push_back(start);
        start += child->duration();
    }
}

void Sequence::start_with_target(Node* target)
{
    ActionInterval::start_with_target(target);
    m_current = 0;
    m_current_started = false;
}

void Sequence::stop()
{
    if (m_current < m_actions.size() && m_current_started && m_actions[m_current]->is_running())
        m_actions[m_current]->stop();
    m_current_started = false;
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    float now = t * duration();
    const unsigned run = run_serial();
    while (m_current < m_actions.size()) {
        FiniteTimeAction& child = *m_actions[m_current];
        if (!m_current_started) {
            child.start_with_target(target());
            m_current_started = true;
        }
        float end = m_starts[m_current] + child.duration();
        // At t = 1 every remaining child is due, whatever rounding did to the start times.
        if (t >= 1.0f || now + boundary_tolerance >= end) {
            child.update(1.0f);
            if (interrupted(run))
                return; // the child stopped the sequence (or removed its target)
            if (child.is_running())
                child.stop();
            ++m_current;
            m_current_started = false;
            continue;
        }
        float local = child.duration() > 0.0f ? (now - m_starts[m_current]) / child.duration() : 1.0f;
        child.update(std::clamp(local, 0.0f, 1.0f));
        return;
    }
}

// --- Spawn -------------------------------------------------------------------------------------

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions)
{
    std::vector<RefPtr<FiniteTimeAction>> children;
    if (!take_children(actions, children))
        return nullptr;
    float longest = 0.0f;
    for (auto& child : children)
        longest = std::max(longest, child->duration());
    auto* spawn = new Spawn(std::move(children), longest);
    spawn->autorelease();
    return spawn;
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration)
    , m_actions(std::move(actions))
    , m_finished(m_actions.size(), false)
{
}

void Spawn::start_with_target(Node* target)
{
    ActionInterval::start_with_target(target);
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        m_finished[i] = false;
        m_actions[i]->start_with_target(target);
    }
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i] && m_actions[i]->is_running())
            m_actions[i]->stop();
        m_finished[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    float now = t * duration();
    const unsigned run = run_serial();
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i])
            continue;
        FiniteTimeAction& child = *m_actions[i];
        float local = 1.0f;
        if (child.duration() > 0.0f && t < 1.0f)
            local = std::min(1.0f, now / child.duration());
        child.update(local);
        if (interrupted(run))
            return;
        if (local >= 1.0f) {
            m_finished[i] = true;
            if (child.is_running())
                child.stop();
        }
    }
}

// --- Repeat ------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    ENGINE_FAIL_IF(!action, nullptr, "ACTION: nothing to repeat");
    auto* repeat = new Repeat(action, times);
    repeat->autorelease();
    return repeat;
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->duration() * static_cast<float>(times))
    , m_action(action)
    , m_times(times)
{
}

void Repeat::start_with_target(Node* target)
{
    ActionInterval::start_with_target(target);
    m_completed = 0;
    if (m_times > 0)
        m_action->start_with_target(target);
}

void Repeat::stop()
{
    if (m_action->is_running())
        m_action->stop();
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    float runs = t * static_cast<float>(m_times); // how many runs of the child are over
    const unsigned run = run_serial();
    while (m_completed < m_times && (t >= 1.0f || runs + boundary_tolerance >= static_cast<float>(m_completed + 1))) {
        m_action->update(1.0f);
        if (interrupted(run))
            return;
        if (m_action->is_running())
            m_action->stop();
        ++m_completed;
        if (m_completed < m_times)
            m_action->start_with_target(target());
    }
    if (m_completed < m_times)
        m_action->update(std::clamp(runs - static_cast<float>(m_completed), 0.0f, 1.0f));
}

// --- RepeatForever -----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    ENGINE_FAIL_IF(!action, nullptr, "ACTION: nothing to repeat");
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

void RepeatForever::start_with_target(Node* target)
{
    Action::start_with_target(target);
    m_action->start_with_target(target);
}

void RepeatForever::stop()
{
    if (m_action->is_running())
        m_action->stop();
    Action::stop();
}

void RepeatForever::step(float dt)
{
    const unsigned run = run_serial();
    m_action->step(dt);
    if (interrupted(run) || !m_action->is_done())
        return;
    float duration = m_action->duration();
    float overshoot = m_action->elapsed() - duration;
    if (m_action->is_running())
        m_action->stop();
    m_action->start_with_target(target());
    if (duration <= 0.0f)
        return; // an instant child runs once per frame, not in a loop
    // The first step of a fresh run counts as time 0; then the time past the end of the old
    // run (at most one run's worth: a long frame does not replay many runs).
    m_action->step(0.0f);
    if (overshoot > 0.0f && !interrupted(run))
        m_action->step(std::fmod(overshoot, duration));
}

} // namespace engine
