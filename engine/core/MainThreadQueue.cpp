/*
 * Collects tasks under a mutex and runs them in batches on the thread that calls run_pending().
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::main()
{
    static MainThreadQueue* queue = new MainThreadQueue;
    return *queue;
}

void MainThreadQueue::post(Task task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::run_pending()
{
    // Tasks run after the lock is released: one that calls post() would otherwise lock the same
    // non-recursive mutex twice.
    std::vector<Task> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks)
        task();
    return tasks.size();
}

std::size_t MainThreadQueue::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void MainThreadQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_tasks.clear();
}

} // namespace engine
