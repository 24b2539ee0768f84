#pragma once
// Work handed to the main thread by other threads (HTTP requests, host callbacks).
// post() is thread-safe; run_pending() is called by the director once per frame on the main
// thread and runs, in posting order, what was posted before it started. Work posted while it
// runs waits for the next frame.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    static MainThreadQueue& main();

    void post(Task task);
    std::size_t run_pending();
    std::size_t pending() const;
    // Drops everything not yet run (tests reset between cases).
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Task> m_tasks;
};

} // namespace engine
