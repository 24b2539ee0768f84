#pragma once
// A few threads for password hashing, the one slow step of a sign-in (milliseconds each): the
// server's loop hands the work over and goes on serving everyone else, and a burst of sign-ins
// is spread over several cores.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kqsrv {

class PasswordWorkers {
public:
    // With no threads every job runs at once on the calling thread (the settings ask for at least
    // one; fuzzers and single-threaded drivers use none, so a check ends before run() returns).
    explicit PasswordWorkers(unsigned threads);
    // Finishes the jobs already queued, then joins.
    ~PasswordWorkers();
    PasswordWorkers(const PasswordWorkers&) = delete;
    PasswordWorkers& operator=(const PasswordWorkers&) = delete;

    // Any thread. Jobs run in no particular order, each on one of the worker threads.
    void run(std::function<void()> job);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

} // namespace kqsrv
