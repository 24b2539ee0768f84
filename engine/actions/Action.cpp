/*
 * Keeps an action's run state: the target link that marks it as running, a serial that tells one
 * run from the next, and the elapsed time that interval actions turn into progress.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::start_with_target(Node* target)
{
    m_target = target;
    m_original_target = target;
    ++m_run_serial;
}

void Action::stop()
{
    m_target = nullptr;
}

void Action::update(float) { }

void ActionInterval::start_with_target(Node* target)
{
    FiniteTimeAction::start_with_target(target);
    m_elapsed = 0.0f;
    m_first_tick = true;
}

void ActionInterval::step(float dt)
{
    if (m_first_tick) {
        m_first_tick = false;
        m_elapsed = 0.0f;
    } else {
        m_elapsed += dt;
    }
    // A zero duration skips the division and finishes at once. With 2 s, 0.5 s elapsed gives 0.25
    // and 2.5 s is cut to 1.
    float t = 1.0f;
    if (duration() > 0.0f) {
        t = m_elapsed / duration();
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    update(t);
}

void ActionInstant::start_with_target(Node* target)
{
    FiniteTimeAction::start_with_target(target);
    m_done = false;
}

void ActionInstant::step(float)
{
    // Done first: update() may stop or restart this very action.
    m_done = true;
    update(1.0f);
}

} // namespace engine
