#pragma once
// One thread that drives every transfer of an HTTP client through libcurl's multi interface.
//
// At most kMaxConnections connections are open at once; further transfers wait in libcurl's
// queue, so a burst of requests costs neither a thread nor a socket each. Results are handed to
// the `done` function on the worker thread, in the order transfers end.

#include "Bridge/CurlTransfer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace http_transfer {

class TransferWorker {
public:
    static constexpr long kMaxConnections = 4;

    // Called on the worker thread with the id the job was submitted under.
    using Done = std::function<void(std::uint64_t id, Result result)>;

    explicit TransferWorker(Done done);
    // Aborts whatever is queued or running and joins the thread; `done` is not called for them,
    // and never again once this returns.
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Any thread. The job's cancelled flag is looked at after every wake().
    void submit(std::uint64_t id, Job job);
    // Makes the worker look at its transfers now (after setting cancelled flags).
    void wake();

    // Jobs submitted whose `done` has not returned yet (any thread may ask).
    std::size_t unfinished() const;
    // Waits until unfinished() is 0; false when the time ran out.
    bool wait_until_idle(std::chrono::milliseconds timeout) const;

private:
    struct Running {
        std::uint64_t id;
        std::unique_ptr<Transfer> transfer;
    };

    void run();
    void start_submitted(std::vector<Running>& running);
    void end_cancelled(std::vector<Running>& running);
    void end_finished(std::vector<Running>& running);
    void report(std::uint64_t id, Result result);

    Done m_done;
    CURLM* m_multi { nullptr };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_idle;
    std::vector<std::pair<std::uint64_t, Job>> m_submitted; // guarded by m_mutex
    std::size_t m_unfinished { 0 }; // guarded by m_mutex
    bool m_stopping { false }; // guarded by m_mutex

    std::thread m_thread; // last: starts once everything above exists
};

} // namespace http_transfer
