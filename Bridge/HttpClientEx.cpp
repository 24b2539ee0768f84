/*
 * Sends requests through a worker thread and brings their results back to the main thread.
 * sendImmediate stores the request under a new id and submits a plain copy of its data; the worker
 * reports that id with a Result, which is posted to the main-thread queue, and deliver() matches
 * it to the stored request and runs the callback. m_in_flight has no lock, so it may be touched on
 * the main thread only.
 */
#include "Bridge/HttpClientEx.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/CurlTransfer.h"
#include "Bridge/TransferWorker.h"
#include "Bridge/WebSafety.h"
#include "engine/core/MainThreadQueue.h"

HttpClientEx* HttpClientEx::getInstance()
{
    static HttpClientEx client;
    return &client;
}

HttpClientEx::HttpClientEx()
    : m_alive(std::make_shared<HttpClientEx*>(this))
{
    http_transfer::global_init();
    // Built before the client, so destroyed after it: the worker posts to it until it is joined.
    auto& main_thread = engine::MainThreadQueue::main();
    // Weak, so that queued deliveries do not keep the token alive. It is locked on the main
    // thread, where the client is also destroyed, so the client cannot vanish between the lock and
    // deliver().
    std::weak_ptr<HttpClientEx*> alive = m_alive;
    m_worker = std::make_unique<http_transfer::TransferWorker>(
        [&main_thread, alive](std::uint64_t id, http_transfer::Result result) {
            main_thread.post([alive, id, result = std::move(result)]() mutable {
                if (auto client = alive.lock())
                    (*client)->deliver(id, std::move(result));
            });
        });
}

HttpClientEx::~HttpClientEx()
{
    // The worker goes first, so nothing more is posted; dropping the token then turns the
    // deliveries still queued into no-ops.
    m_worker.reset();
    m_alive.reset();
}

void HttpClientEx::sendImmediate(HttpRequest* request)
{
    if (!request) {
        BridgeLogError("HttpClientEx::sendImmediate without a request");
        return;
    }
    // Ids are not reused, so a late result for a forgotten request cannot be taken for a newer
    // one's.
    std::uint64_t id = m_next_id++;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_in_flight[id] = InFlight { request, cancelled };

    http_transfer::Job job;
    job.method = request->getRequestType() == HttpRequest::Type::POST ? http_transfer::Job::Method::Post
                                                                      : http_transfer::Job::Method::Get;
    job.url = request->getUrl();
    job.body = request->getRequestData();
    job.headers = request->getHeaders();
    job.connect_timeout_seconds = m_connect_timeout;
    job.transfer_timeout_seconds = m_transfer_timeout;
    job.ca_bundle_path = m_ca_bundle_path;
    job.cancelled = std::move(cancelled);
    m_worker->submit(id, std::move(job));
}

void HttpClientEx::deliver(std::uint64_t id, http_transfer::Result result)
{
    auto it = m_in_flight.find(id);
    if (it == m_in_flight.end())
        return; // forgotten by a reset
    // Taken out of the map before the callback runs, since the callback may send or forget
    // requests and so change the map. The local reference keeps the request alive meanwhile.
    engine::RefPtr<HttpRequest> request = std::move(it->second.request);
    m_in_flight.erase(it);

    engine::RefPtr<HttpResponse> response = HttpResponse::create(request.get());
    response->setSucceed(result.succeed);
    response->setResponseCode(result.code);
    response->setResponseData(std::move(result.body));
    response->setResponseHeader(std::move(result.headers));
    response->setErrorBuffer(std::move(result.error));
    if (!response->isSucceed())
        BridgeLog("HTTP: %s failed: %s", web_safety::url_for_log(request->getUrl()).c_str(),
            response->getErrorBuffer().c_str());
    if (const auto& callback = request->getResponseCallback())
        callback(this, response.get());
}

std::size_t HttpClientEx::runningTransfers() const
{
    return m_worker->unfinished();
}

void HttpClientEx::cancelAll()
{
    // Entries stay in the map; deliver() removes each one when its failed result arrives.
    for (auto& [id, entry] : m_in_flight)
        entry.cancelled->store(true);
    m_worker->wake();
}

bool HttpClientEx::waitForTransfers(std::chrono::milliseconds timeout) const
{
    return m_worker->wait_until_idle(timeout);
}

void HttpClientEx::forgetPending()
{
    // Stops no transfer: a result that still arrives finds no entry and is dropped by deliver().
    m_in_flight.clear();
}
