// The HTTP client: transfers on their own threads, responses on the main thread, and the
// limits of what it will fetch (schemes, redirects, size, certificates, host names).

#include "BridgeTestSupport.h"
#include "LocalWebServer.h"
#include "tests/server/oauth/StubFixture.h"

#include "Bridge/CurlTransfer.h"
#include "engine/core/Log.h"

namespace {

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
    ASSERT_TRUE(pump_until([&] { return !body.empty(); }));
    EXPECT_EQ(body, "a=1&b=2|yes");
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(HttpClientEx::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClient, keeps_to_the_web_schemes_and_bounded_redirects)
{
    LocalWebServer server;
    server.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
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
            if (offset > 3 * http_transfer::kMaxBodyBytes)
                sink.done();
            return true;
        });
    });
    server.start();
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
    EXPECT_EQ(system_bundle.code, 0);

    HttpClientEx::getInstance()->setCaBundlePath(certs.other_ca);
    EXPECT_FALSE(fetch(right.https_root() + path).succeed) << "a CA that did not sign the certificate";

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
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    client->sendImmediate(request.get());
    EXPECT_EQ(client->pendingCount(), 1u);
    client->cancelAll();
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_EQ(error, "cancelled");
}

} // namespace
