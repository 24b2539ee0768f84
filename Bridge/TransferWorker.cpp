/*
 * Runs all transfers on one thread that loops over the same steps: start what was submitted, end
 * what was cancelled, let libcurl work, report what finished, then sleep. submit and wake only
 * queue work and interrupt the sleep; the list of running transfers belongs to the thread and
 * needs no lock. m_mutex guards the queue, the count of unfinished jobs and the stop flag. Ended
 * jobs go through report, which lowers the count after the callback has returned.
 */
#include "Bridge/TransferWorker.h"

#include "Bridge/BridgeLog.h"

#include <algorithm>

namespace http_transfer {

namespace {

// How long the worker sleeps without socket activity or a wake(); only bounds how late a time-out
// that libcurl did not ask to be woken for is noticed.
constexpr int kIdlePollMilliseconds = 1000;

} // namespace

TransferWorker::TransferWorker(Done done)
    : m_done(std::move(done))
    , m_multi(curl_multi_init())
{
    // Without a multi handle no thread is started, which is why the destructor tests joinable and
    // m_multi separately.
    if (!m_multi) {
        BridgeLogError("HTTP: cannot create the transfer worker; every request fails");
        return;
    }
    curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
    m_thread = std::thread([this] { run(); });
}

TransferWorker::~TransferWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // The flag must be set before the wake, or the thread could look, see nothing and sleep again.
    // The multi handle is freed only after the join, because the thread uses it until then.
    wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

void TransferWorker::submit(std::uint64_t id, Job job)
{
    // Here the callback runs on the caller's own thread, before submit returns, and the job is
    // never counted.
    if (!m_multi) {
        m_done(id, Result::failure("cannot start the transfer"));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_submitted.emplace_back(id, std::move(job));
        ++m_unfinished;
    }
    wake();
}

void TransferWorker::wake()
{
    if (m_multi)
        curl_multi_wakeup(m_multi);
}

std::size_t TransferWorker::unfinished() const
{
    std::lock_guard lock(m_mutex);
    return m_unfinished;
}

bool TransferWorker::wait_until_idle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_unfinished == 0; });
}

void TransferWorker::report(std::uint64_t id, Result result)
{
    // Called without the lock, so the callback may itself call submit or unfinished.
    m_done(id, std::move(result));
    std::lock_guard lock(m_mutex);
    --m_unfinished;
    m_idle.notify_all();
}

void TransferWorker::run()
{
    std::vector<Running> running;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
        }
        start_submitted(running);
        end_cancelled(running);
        int still_running = 0;
        curl_multi_perform(m_multi, &still_running);
        end_finished(running);
        // A wake sent during the steps above is remembered by libcurl and makes this poll return
        // at once, so a job queued after start_submitted does not wait out the full interval.
        curl_multi_poll(m_multi, nullptr, 0, kIdlePollMilliseconds, nullptr);
    }
    // Stopping: nobody waits for these any more, so they end without a report.
    for (auto& entry : running)
        curl_multi_remove_handle(m_multi, entry.transfer->handle());
    running.clear();
    std::lock_guard lock(m_mutex);
    m_submitted.clear();
    m_unfinished = 0;
    m_idle.notify_all();
}

void TransferWorker::start_submitted(std::vector<Running>& running)
{
    std::vector<std::pair<std::uint64_t, Job>> submitted;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole queue in one swap keeps the lock short. It must be released before the
        // loop below, since report locks the same mutex.
        submitted.swap(m_submitted);
    }
    for (auto& [id, job] : submitted) {
        auto transfer = std::make_unique<Transfer>(std::move(job));
        if (transfer->refusal()) {
            report(id, *transfer->refusal());
            continue;
        }
        if (curl_multi_add_handle(m_multi, transfer->handle()) != CURLM_OK) {
            report(id, Result::failure("cannot start the transfer"));
            continue;
        }
        running.push_back({ id, std::move(transfer) });
    }
}

void TransferWorker::end_cancelled(std::vector<Running>& running)
{
    // Running jobs 1, 2, 3, 4 with 2 and 4 cancelled become 1, 3 followed by 2, 4; the tail is
    // moved out and reported in that order. A job cancelled before its first curl_multi_perform is
    // caught here too.
    auto cancelled = std::stable_partition(
        running.begin(), running.end(), [](const Running& entry) { return !entry.transfer->is_cancelled(); });
    std::vector<Running> ended(std::make_move_iterator(cancelled), std::make_move_iterator(running.end()));
    running.erase(cancelled, running.end());
    for (auto& entry : ended) {
        curl_multi_remove_handle(m_multi, entry.transfer->handle());
        report(entry.id, Result::failure("cancelled"));
    }
}

void TransferWorker::end_finished(std::vector<Running>& running)
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied out first because the message is no longer valid once its handle is removed from
        // the multi handle.
        CURL* handle = message->easy_handle;
        CURLcode code = message->data.result;
        auto it = std::find_if(running.begin(), running.end(),
            [handle](const Running& entry) { return entry.transfer->handle() == handle; });
        if (it == running.end())
            continue;
        Running entry = std::move(*it);
        running.erase(it);
        curl_multi_remove_handle(m_multi, handle);
        report(entry.id, entry.transfer->finish(code));
    }
}

} // namespace http_transfer
