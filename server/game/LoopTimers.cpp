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
        m_live.emplace(id, std::move(callback));
        m_due.emplace(std::chrono::steady_clock::now() + delay, id);
    }
    m_changed.notify_one();
    return id;
}

void LoopTimers::cancel(Id id)
{
    std::lock_guard lock(m_mutex);
    m_live.erase(id); // its entry in m_due finds nothing when it comes due
}

void LoopTimers::fire(Id id)
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_live.find(id);
        if (it == m_live.end())
            return;
        callback = std::move(it->second);
        m_live.erase(it);
    }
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
            m_changed.wait_until(lock, first->first);
            continue;
        }
        Id id = first->second;
        m_due.erase(first);
        if (!m_live.contains(id))
            continue;
        lock.unlock();
        m_post([this, id] { fire(id); });
        lock.lock();
    }
}

} // namespace kqsrv::game
