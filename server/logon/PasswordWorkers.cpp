/*
 * Runs queued jobs on a fixed set of threads that sleep on one condition variable, with the mutex
 * guarding the queue and the stop flag.
 */
#include "server/logon/PasswordWorkers.h"

namespace kqsrv {

PasswordWorkers::PasswordWorkers(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

PasswordWorkers::~PasswordWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so a worker that has just found nothing to do cannot miss the
        // wake-up and sleep on while join waits.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void PasswordWorkers::run(std::function<void()> job)
{
    if (m_threads.empty()) {
        job();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void PasswordWorkers::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs after the lock is released, so other workers can take jobs meanwhile.
        job();
    }
}

} // namespace kqsrv
