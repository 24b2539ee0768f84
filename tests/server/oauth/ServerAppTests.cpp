// The kqmj-server executable: announces its listeners, serves, and stops cleanly on a signal.

#include "TestCertificates.h"
#include "tests/engine/platform/TestFolder.h"
#include "tests/server/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <regex>

namespace {

using servertest::ServerProcess;

// Runs the server executable as a child process and checks what it announces, what it serves and
// how it exits. A test that serves asks for port 0, reads the listening line the server prints and
// passes it to port_of, which returns 0 for a line that does not match, so the port assertion
// fails before a client dials. Clients can connect only after those lines are read. SIGTERM must
// then end the process with status 0.
int port_of(const std::string& line, const std::string& part)
{
    std::smatch match;
    std::regex pattern("listening " + part + " 127\\.0\\.0\\.1:(\\d+)");
    return std::regex_match(line, match, pattern) ? std::stoi(match[1]) : 0;
}

TEST(ServerApp, announces_both_oauth_listeners_serves_and_stops_on_sigterm)
{
    const auto& certs = TestCertificates::get();
    ASSERT_TRUE(certs.ok);
    ServerProcess server;
    const char* base = std::getenv("KQ_TEST_TMP");
    ASSERT_TRUE(server.start({ "--oauth-port", "0", "--oauth-tls-port", "0", "--config",
        std::string(KQ_SOURCE_DIR) + "/config", "--data", std::string(base ? base : "/tmp") + "/server-data",
        "--tls-cert", certs.server_cert, "--tls-key", certs.server_key }));
    // The order of these two reads is part of the check: HTTP is announced first, and swapped
    // lines would turn both ports into 0. A silent server also ends up as 0, since read_line gives
    // an empty string after 30 s.
    int http_port = port_of(server.read_line(), "oauth");
    int https_port = port_of(server.read_line(), "oauth-tls");
    ASSERT_GT(http_port, 0);
    ASSERT_GT(https_port, 0);

    httplib::Client plain("127.0.0.1", http_port);
    auto head = plain.Get("/headimg/oKQMJ0000000000000000000001/132");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);

    httplib::SSLClient tls("127.0.0.1", https_port);
    tls.set_ca_cert_path(certs.ca.c_str());
    tls.enable_server_certificate_verification(true);
    auto profile = tls.Get("/sns/userinfo?access_token=none&openid=none");
    ASSERT_TRUE(profile);
    EXPECT_NE(profile->body.find("\"errcode\":40001"), std::string::npos);

    EXPECT_EQ(server.signal_and_wait(SIGTERM), 0);
}

TEST(ServerApp, https_without_a_configured_pair_serves_with_a_throwaway_one_in_the_data_folder)
{
    std::string data = fresh_test_folder() + "data";
    ServerProcess server;
    // The shipped config folder has no tls/ pair.
    ASSERT_TRUE(
        server.start({ "--oauth-tls-port", "0", "--config", std::string(KQ_SOURCE_DIR) + "/config", "--data", data }));
    int https_port = port_of(server.read_line(), "oauth-tls");
    ASSERT_GT(https_port, 0);
    httplib::SSLClient tls("127.0.0.1", https_port);
    // The generated certificate serves as its own trust anchor, so the request succeeds only if
    // the server presents the pair it left in the data folder.
    tls.set_ca_cert_path((data + "/tls/oauth.crt").c_str());
    tls.enable_server_certificate_verification(true);
    auto head = tls.Get("/headimg/oKQMJ0000000000000000000001/46");
    ASSERT_TRUE(head) << httplib::to_string(head.error());
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(server.signal_and_wait(SIGTERM), 0);

    // The data folder still holds the pair that just served, so status 1 shows that even a usable
    // fallback is not taken.
    ServerProcess given;
    ASSERT_TRUE(given.start({ "--oauth-tls-port", "0", "--config", std::string(KQ_SOURCE_DIR) + "/config", "--data",
        data, "--tls-cert", data + "/missing.crt" }));
    EXPECT_EQ(given.wait(), 1) << "a pair named on the command line is never replaced";
}

TEST(ServerApp, refuses_bad_options)
{
    // A port above 65535, an unknown option and an empty command line each have to end with 2,
    // distinct from the 1 of a certificate that cannot be used. A server that started anyway would
    // make wait return -1 after 30 s.
    for (std::vector<std::string> arguments : { std::vector<std::string> { "--oauth-port", "70000" },
             std::vector<std::string> { "--frobnicate", "1" }, std::vector<std::string> {} }) {
        ServerProcess server;
        ASSERT_TRUE(server.start(arguments));
        EXPECT_EQ(server.wait(), 2);
    }
}

} // namespace
