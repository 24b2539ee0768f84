// The HTTP client: transfers on one worker thread, responses on the main thread, and the
// limits of what it will fetch (schemes, redirects, size, certificates, host names).

#include "BridgeTestSupport.h"
#include "LocalWebServer.h"
#include "tests/server/oauth/StubFixture.h"

#include "Bridge/CurlTransfer.h"
#include "Bridge/TransferWorker.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <fstream>

namespace {

// Threads of this process, from the kernel's own count.
int thread_count()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 8 characters long; stoi skips the blank space between it and the number.
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    // Without the file or the line the answer is -1, so a caller should check for a positive count
    // before comparing.
    return -1;
}

// Holds a copy of what the response said, so that a test can look at it after the callback has
// returned. A code of 0 means that no HTTP status was received.
struct Outcome {
    bool done { false };
    bool succeed { false };
    long code { 0 };
    std::string body;
    std::string error;
    std::thread::id thread;
};

class HttpClient : public BridgeTest {
protected:
    // Sends and waits for the response; the outcome of one request.
    Outcome fetch(const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET, std::string body = {})
    {
        // The outcome is shared with the callback: if the wait below times out, the callback may
        // still run after fetch has returned and needs a valid place to write to.
        auto outcome = std::make_shared<Outcome>();
        auto request = HttpRequest::create();
        request->setRequestType(type);
        request->setUrl(url);
        request->setRequestData(body.data(), body.size());
        request->setResponseCallback([outcome](HttpClientEx*, HttpResponse* response) {
            outcome->done = true;
            outcome->succeed = response->isSucceed();
            outcome->code = response->getResponseCode();
            outcome->body.assign(response->getResponseData().begin(), response->getResponseData().end());
            outcome->error = response->getErrorBuffer();
            outcome->thread = std::this_thread::get_id();
        });
        HttpClientEx::getInstance()->sendImmediate(request.get());
        EXPECT_FALSE(outcome->done) << "a response never arrives inside sendImmediate";
        // The pump runs the main-thread queue on this thread, so the callback writes the outcome
        // here and needs no lock. After a timeout the test is marked failed and an outcome with
        // done still false is returned.
        EXPECT_TRUE(pump_until([&] { return outcome->done; }));
        return *outcome;
    }
};

TEST_F(HttpClient, posts_and_answers_on_the_main_thread)
{
    LocalWebServer server;
    server.routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body + "|" + request.get_header_value("X-Kq"), "text/plain");
    });
    server.start();
    auto request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl(server.root() + "/echo");
    request->setRequestData("a=1&b=2", 7);
    request->setHeaders({ "X-Kq: yes" });
    std::string body;
    std::thread::id thread;
    request->setResponseCallback([&](HttpClientEx*, HttpResponse* response) {
        body.assign(response->getResponseData().begin(), response->getResponseData().end());
        thread = std::this_thread::get_id();
    });
    HttpClientEx::getInstance()->sendImmediate(request.get());
    // The route puts a "|" into each answer, so a body that is no longer empty also means the
    // response was delivered.
    ASSERT_TRUE(pump_until([&] { return !body.empty(); }));
    EXPECT_EQ(body, "a=1&b=2|yes");
    // The callback must run on the thread that pumps the queue, not on the worker that made the
    // transfer.
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(HttpClientEx::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClient, keeps_to_the_web_schemes_and_bounded_redirects)
{
    LocalWebServer server;
    // The first address is plain http, so a check of the requested URL alone would let this
    // through; the scheme limit has to hold for redirect targets too.
    server.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
    // The number is the count of redirects still to come: /hop/5 is redirected five times, through
    // 4, 3, 2 and 1 to 0, where the text is served. /hop/6 needs one more than allowed.
    server.routes().Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        int left = std::stoi(request.matches[1]);
        if (left == 0)
            response.set_content("arrived", "text/plain");
        else
            response.set_redirect("/hop/" + std::to_string(left - 1));
    });
    server.start();

    EXPECT_EQ(fetch(server.root() + "/hop/5").body, "arrived") << "five redirects are fine";
    Outcome too_many = fetch(server.root() + "/hop/6");
    EXPECT_FALSE(too_many.succeed);
    EXPECT_TRUE(too_many.body.empty());
    EXPECT_FALSE(fetch(server.root() + "/to-file").succeed);
    for (const char* url : { "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/relative" }) {
        // A refused address still goes through the callback like any other response; fetch also
        // checks that it does not arrive inside sendImmediate. The last address has no scheme at
        // all.
        Outcome refused = fetch(url);
        EXPECT_FALSE(refused.succeed) << url;
        EXPECT_EQ(refused.error, "only http and https addresses are allowed") << url;
    }
}

TEST_F(HttpClient, refuses_bodies_over_two_mebibytes)
{
    LocalWebServer server;
    server.routes().Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "application/octet-stream");
    });
    server.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        // No length announced: only counting what arrives can stop it.
        response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            std::string block(64 * 1024, 'y');
            sink.write(block.data(), block.size());
            // The offset counts the bytes sent before this block. The body ends after more than
            // three times the limit, about 6 MiB, so a client that failed to stop would get a
            // complete body and fail the checks instead of waiting forever.
            if (offset > 3 * http_transfer::kMaxBodyBytes)
                sink.done();
            return true;
        });
    });
    server.start();
    // The limit is inclusive: a body of exactly kMaxBodyBytes arrives whole, and one byte more is
    // refused. Of a refused body nothing is passed on, not even the part that fitted.
    EXPECT_EQ(fetch(server.root() + "/bytes/" + std::to_string(http_transfer::kMaxBodyBytes)).body.size(),
              http_transfer::kMaxBodyBytes);
    for (std::string path : { "/bytes/" + std::to_string(http_transfer::kMaxBodyBytes + 1), std::string("/chunked") }) {
        Outcome big = fetch(server.root() + path);
        EXPECT_FALSE(big.succeed) << path;
        EXPECT_TRUE(big.body.empty()) << path;
        EXPECT_EQ(big.error, "response body larger than 2 MiB") << path;
    }
}

TEST_F(HttpClient, https_needs_a_trusted_certificate_for_the_host_it_dials)
{
    const auto& certs = TestCertificates::get();
    ASSERT_TRUE(certs.ok);
    StubFixture right;
    ASSERT_TRUE(right.start(true));
    StubFixture wrong_name;
    ASSERT_TRUE(wrong_name.start(true, certs.localhost_cert, certs.localhost_key));
    std::string path = "/headimg/oKQMJ0000000000000000000001/46";

    HttpClientEx::getInstance()->setCaBundlePath("");
    Outcome system_bundle = fetch(right.https_root() + path);
    EXPECT_FALSE(system_bundle.succeed) << "the test CA is in no system bundle";
    // The handshake fails before any HTTP is exchanged, so there is no status to report.
    EXPECT_EQ(system_bundle.code, 0);

    HttpClientEx::getInstance()->setCaBundlePath(certs.other_ca);
    EXPECT_FALSE(fetch(right.https_root() + path).succeed) << "a CA that did not sign the certificate";

    // The server and path are the same as in the two failures above and only the CA changes, which
    // shows that the certificate check caused them. The path stays in the shared client until the
    // next SetUp empties it.
    HttpClientEx::getInstance()->setCaBundlePath(certs.ca);
    Outcome trusted = fetch(right.https_root() + path);
    EXPECT_TRUE(trusted.succeed) << trusted.error;
    EXPECT_EQ(trusted.code, 200);
    EXPECT_FALSE(fetch(wrong_name.https_root() + path).succeed) << "a certificate for localhost, dialled as 127.0.0.1";
}

TEST_F(HttpClient, failures_arrive_as_failed_responses)
{
    StubFixture stub;
    ASSERT_TRUE(stub.start());
    // The server did answer, so the status is kept, but a 404 still does not count as success. The
    // refused connection below has no status and explains itself through the error text.
    Outcome missing = fetch(stub.http_root() + "/headimg/oUnknown/132");
    EXPECT_FALSE(missing.succeed);
    EXPECT_EQ(missing.code, 404);

    Outcome refused = fetch("http://127.0.0.1:" + std::to_string(refused_port()) + "/x");
    EXPECT_FALSE(refused.succeed);
    EXPECT_EQ(refused.code, 0);
    EXPECT_FALSE(refused.error.empty());
}

TEST_F(HttpClient, cancelling_ends_a_transfer_that_would_wait_a_minute)
{
    SilentPort silent;
    bool done = false;
    std::string error;
    auto request = HttpRequest::create();
    request->setUrl("http://127.0.0.1:" + std::to_string(silent.port()) + "/never");
    request->setResponseCallback([&](HttpClientEx*, HttpResponse* response) {
        done = true;
        error = response->getErrorBuffer();
    });
    auto* client = HttpClientEx::getInstance();
    // Left alone, the request would wait 60 seconds for an answer, longer than the 30 seconds
    // pump_until allows, so the test can pass only if cancelling really ends the transfer.
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    client->sendImmediate(request.get());
    EXPECT_EQ(client->pendingCount(), 1u);
    client->cancelAll();
    // A cancelled request is not dropped silently: its callback still arrives through the
    // main-thread queue, with "cancelled" as the error.
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_EQ(error, "cancelled");
}

TEST_F(HttpClient, a_burst_of_requests_shares_one_worker_and_a_few_connections)
{
    constexpr int kRequests = 24;
    // The counters are atomic because the server handles requests on several threads at once.
    std::atomic<int> serving { 0 };
    std::atomic<int> most_at_once { 0 };
    LocalWebServer server;
    server.routes().Get(R"(/n/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        int now = ++serving;
        int seen = most_at_once.load();
        // Keeps the maximum without a lock. When another thread has stored a value first, the
        // failed exchange reloads seen, and the loop ends once the maximum is stored or a higher
        // one is already there.
        while (now > seen && !most_at_once.compare_exchange_weak(seen, now)) { }
        // Long enough for the transfers to overlap, so the connection bound is what limits them.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --serving;
        response.set_content(request.matches[1].str(), "text/plain");
    });
    server.start();
    // The server starts its own thread pool once it runs; one answered request shows it has.
    ASSERT_EQ(fetch(server.root() + "/n/0").body, "0");
    // The warm-up request has already raised the maximum to 1, so it is cleared before the burst.
    most_at_once = 0;
    auto* client = HttpClientEx::getInstance();
    // Taken after the warm-up, so the server's own threads are part of the baseline and not blamed
    // on the client.
    int threads_before = thread_count();
    ASSERT_GT(threads_before, 0);

    std::vector<std::string> bodies(kRequests);
    int done = 0;
    for (int i = 0; i < kRequests; ++i) {
        auto request = HttpRequest::create();
        request->setUrl(server.root() + "/n/" + std::to_string(i));
        // The index is captured by value because the loop variable moves on before any callback
        // runs. A plain int is enough for done, since the callbacks run on this thread inside
        // pump_until.
        request->setResponseCallback([&, i](HttpClientEx*, HttpResponse* response) {
            EXPECT_TRUE(response->isSucceed()) << i << ": " << response->getErrorBuffer();
            bodies[i].assign(response->getResponseData().begin(), response->getResponseData().end());
            ++done;
        });
        client->sendImmediate(request.get());
    }
    // A request counts as pending until its response is delivered, and nothing is delivered before
    // the queue runs. So all 24 are still here even if some transfers have finished.
    EXPECT_EQ(client->pendingCount(), static_cast<std::size_t>(kRequests));
    int most_threads = thread_count();
    ASSERT_TRUE(pump_until([&] {
        // The count is sampled on each pass of the pump, to catch threads that exist only while
        // the transfers run.
        most_threads = std::max(most_threads, thread_count());
        return done == kRequests;
    }));
    // Each body must match its own index, so answers mixed up between reused connections would
    // show.
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(bodies[i], std::to_string(i));
    EXPECT_LE(most_at_once.load(), http_transfer::TransferWorker::kMaxConnections);
    EXPECT_LE(most_threads - threads_before, 1) << "no thread per request";
    EXPECT_EQ(client->pendingCount(), 0u);
    EXPECT_EQ(client->runningTransfers(), 0u);
}

TEST_F(HttpClient, destroying_a_client_with_transfers_in_flight_stops_them_and_calls_nothing)
{
    SilentPort silent;
    LocalWebServer server;
    server.routes().Get("/quick",
        [](const httplib::Request&, httplib::Response& response) { response.set_content("quick", "text/plain"); });
    server.start();
    // The server starts its own thread pool once it runs; one answered request shows it has.
    ASSERT_EQ(fetch(server.root() + "/quick").body, "quick");
    int threads_before = thread_count();
    int callbacks = 0;
    // Holding the requests here makes their reference counts readable after the client is gone.
    std::vector<engine::RefPtr<HttpRequest>> requests;
    {
        HttpClientEx client;
        // The indexes 0, 3 and 6 go to the silent port and the other five to /quick, which is
        // where the 3 and the 8 below come from.
        for (int i = 0; i < 8; ++i) {
            auto request = HttpRequest::create();
            // Some never answered, some answered at once: the latter wait on the main-thread
            // queue when the client goes.
            request->setUrl(
                i % 3 ? server.root() + "/quick" : "http://127.0.0.1:" + std::to_string(silent.port()) + "/x");
            request->setResponseCallback([&](HttpClientEx*, HttpResponse*) { ++callbacks; });
            client.sendImmediate(request.get());
            requests.push_back(request);
        }
        // The main-thread queue is not run here, so the answered ones stay undelivered.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Finished transfers leave runningTransfers without any help from the queue, so the count
        // can fall from 8 to 3 while this thread only sleeps.
        while (client.runningTransfers() > 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(client.runningTransfers(), 3u) << "the three silent ones are left";
        // Three requests are still running and five have finished without being delivered; both
        // kinds are pending when the block ends and the client is destroyed.
        EXPECT_EQ(client.pendingCount(), 8u);
    }
    EXPECT_EQ(thread_count(), threads_before) << "the worker is joined before the client is gone";
    // The five finished responses were handed to this queue while the client existed. Running it
    // now makes sure that such leftover work does not reach into the destroyed client.
    engine::MainThreadQueue::main().run_pending();
    EXPECT_EQ(callbacks, 0) << "deliveries of a destroyed client do nothing";
    // A count of 1 is the reference held by the vector; a higher one would mean that the client or
    // a queued delivery had kept the request.
    for (const auto& request : requests)
        EXPECT_EQ(request->reference_count(), 1u) << "the client let go of every request";
}

} // namespace
