#pragma once
// The module's HTTP client: every request runs on a short-lived thread of its own and its
// response is handed to the main thread, where the request's callback runs.
//
// The transfer thread gets a copy of what it needs; the request object itself stays on the
// main thread (held by the client until its response is delivered). Connect time-out 30 s,
// transfer time-out 60 s; HTTPS verifies the server's certificate and host name against the
// system CA bundle or the bundle set with setCaBundlePath.

#include "Bridge/HttpRequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace http_transfer {
struct Result;
}

class HttpClientEx {
public:
    static HttpClientEx* getInstance();

    // Starts the transfer now; the response arrives through the main-thread queue, never inside
    // this call. The client retains the request until then.
    void sendImmediate(HttpRequest* request);

    void setTimeoutForConnect(int seconds) { m_connect_timeout = seconds; }
    int getTimeoutForConnect() const { return m_connect_timeout; }
    void setTimeoutForRead(int seconds) { m_transfer_timeout = seconds; }
    int getTimeoutForRead() const { return m_transfer_timeout; }
    // "" = the system's CA bundle.
    void setCaBundlePath(std::string path) { m_ca_bundle_path = std::move(path); }
    const std::string& getCaBundlePath() const { return m_ca_bundle_path; }

    // Requests whose response has not been delivered yet.
    std::size_t pendingCount() const { return m_in_flight.size(); }
    // Transfer threads still running (any thread may ask).
    std::size_t runningTransfers() const;
    // Aborts every running transfer; their failed responses still arrive.
    void cancelAll();
    // Waits until no transfer thread runs; false when the time ran out. For shutdown and tests.
    bool waitForTransfers(std::chrono::milliseconds timeout) const;
    // Forgets undelivered requests (tests reset between cases after cancelAll/waitForTransfers).
    void forgetPending();

private:
    HttpClientEx();
    void deliver(std::uint64_t id, http_transfer::Result result);

    struct InFlight {
        engine::RefPtr<HttpRequest> request;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    std::map<std::uint64_t, InFlight> m_in_flight;
    std::uint64_t m_next_id { 1 };
    int m_connect_timeout { 30 };
    int m_transfer_timeout { 60 };
    std::string m_ca_bundle_path;

    struct Workers {
        mutable std::mutex mutex;
        mutable std::condition_variable idle;
        std::size_t running { 0 };
    };
    // Shared with the transfer threads, which may outlive a frame but never the process.
    std::shared_ptr<Workers> m_workers;
};
