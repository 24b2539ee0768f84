#pragma once
// The module's HTTP client: one worker thread runs every transfer (at most
// http_transfer::TransferWorker::kMaxConnections connections at once, the rest queued) and each
// response is handed to the main thread, where the request's callback runs.
//
// The worker gets a copy of what it needs; the request object itself stays on the main thread
// (held by the client until its response is delivered). Connect time-out 30 s, transfer
// time-out 60 s; HTTPS verifies the server's certificate and host name against the system CA
// bundle or the bundle set with setCaBundlePath.
//
// getInstance() is the process-wide client, destroyed at exit. Destroying a client (on the main
// thread) stops its worker before it returns: transfers still running are aborted, and requests
// whose response was not delivered yet are dropped without their callback.

#include "Bridge/HttpRequest.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace http_transfer {
struct Result;
class TransferWorker;
} // namespace http_transfer

class HttpClientEx {
public:
    static HttpClientEx* getInstance();

    // A client of its own (tools and tests); the module uses getInstance().
    HttpClientEx();
    ~HttpClientEx();
    HttpClientEx(const HttpClientEx&) = delete;
    HttpClientEx& operator=(const HttpClientEx&) = delete;

    // Queues the transfer now; the response arrives through the main-thread queue, never inside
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
    // Transfers queued or running on the worker (any thread may ask).
    std::size_t runningTransfers() const;
    // Aborts every queued and running transfer; their failed responses ("cancelled") still arrive.
    void cancelAll();
    // Waits until no transfer is queued or running; false when the time ran out. For shutdown and tests.
    bool waitForTransfers(std::chrono::milliseconds timeout) const;
    // Forgets undelivered requests (tests reset between cases after cancelAll/waitForTransfers).
    void forgetPending();

private:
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

    // Deliveries posted to the main thread hold it weakly: once the client is gone they do nothing.
    std::shared_ptr<HttpClientEx*> m_alive;
    std::unique_ptr<http_transfer::TransferWorker> m_worker;
};
