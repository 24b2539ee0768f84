/*
 * Keeps timers in two linked maps, m_due ordered by time and m_live by id, both guarded by one
 * mutex. run() sleeps until the earliest due time, takes that entry out of m_due and posts a call
 * to fire(), which claims the callback from m_live and runs it. A timer can thus be cancelled
 * until fire() has claimed it.
 */
#include "server/game/LoopTimers.h"

namespace kqsrv::game {

LoopTimers::LoopTimers(Post post)
    : m_post(std::move(post))
    , m_thread([this] { run(); })
{
}

LoopTimers::~LoopTimers()
{
    {
        // Set under the lock, so run() cannot miss it between testing m_stop and starting to wait.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

LoopTimers::Id LoopTimers::after(std::chrono::milliseconds delay, std::function<void()> callback)
{
    Id id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_next++;
        auto due = m_due.emplace(std::chrono::steady_clock::now() + delay, id);
        m_live.emplace(id, Live { std::move(callback), due });
        // The waiting thread only needs to hear of a timer that is now the first one due.
        if (due != m_due.begin())
            return id;
    }
    m_changed.notify_one();
    return id;
}

void LoopTimers::cancel(Id id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_live.find(id);
    if (it == m_live.end())
        return;
    if (it->second.due != m_due.end())
        m_due.erase(it->second.due);
    m_live.erase(it); // a post already on its way finds nothing
}

std::size_t LoopTimers::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_due.size();
}

void LoopTimers::fire(Id id)
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_live.find(id);
        if (it == m_live.end())
            return;
        callback = std::move(it->second.callback);
        m_live.erase(it);
    }
    // Called without the lock, so the callback may itself arm or cancel timers.
    callback();
}

void LoopTimers::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_due.empty()) {
            m_changed.wait(lock);
            continue;
        }
        auto first = m_due.begin();
        if (std::chrono::steady_clock::now() < first->first) {
            // A copy: a cancel may free the entry while this thread waits.
            auto when = first->first;
            m_changed.wait_until(lock, when);
            continue;
        }
        Id id = first->second;
        m_due.erase(first);
        auto live = m_live.find(id);
        if (live == m_live.end())
            continue;
        // Marks the due entry as gone, so a cancel arriving before fire() does not erase a dead
        // iterator.
        live->second.due = m_due.end();
        // Unlocked because the post function may run the call at once, and fire() takes the same
        // mutex.
        lock.unlock();
        m_post([this, id] { fire(id); });
        lock.lock();
    }
}

} // namespace kqsrv::game
