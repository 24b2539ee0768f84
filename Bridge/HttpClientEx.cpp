#include "Bridge/HttpClientEx.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/CurlTransfer.h"
#include "Bridge/WebSafety.h"
#include "engine/core/MainThreadQueue.h"

#include <thread>

HttpClientEx* HttpClientEx::getInstance()
{
    // Never destroyed: transfer threads may still post to it while the process ends.
    static auto* client = new HttpClientEx;
    return client;
}

HttpClientEx::HttpClientEx() : m_workers(std::make_shared<Workers>())
{
    http_transfer::global_init();
}

void HttpClientEx::sendImmediate(HttpRequest* request)
{
    if (!request) {
        BridgeLogError("HttpClientEx::sendImmediate without a request");
        return;
    }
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
    job.cancelled = cancelled;

    {
        std::lock_guard lock(m_workers->mutex);
        ++m_workers->running;
    }
    std::thread([this, id, job = std::move(job), workers = m_workers]() mutable {
        http_transfer::Result result = http_transfer::perform(job);
        engine::MainThreadQueue::main().post(
            [this, id, result = std::move(result)]() mutable { deliver(id, std::move(result)); });
        std::lock_guard lock(workers->mutex);
        --workers->running;
        workers->idle.notify_all();
    }).detach();
}

void HttpClientEx::deliver(std::uint64_t id, http_transfer::Result result)
{
    auto it = m_in_flight.find(id);
    if (it == m_in_flight.end())
        return; // forgotten by a reset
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
    std::lock_guard lock(m_workers->mutex);
    return m_workers->running;
}

void HttpClientEx::cancelAll()
{
    for (auto& [id, entry] : m_in_flight)
        entry.cancelled->store(true);
}

bool HttpClientEx::waitForTransfers(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_workers->mutex);
    return m_workers->idle.wait_for(lock, timeout, [this] { return m_workers->running == 0; });
}

void HttpClientEx::forgetPending()
{
    m_in_flight.clear();
}
