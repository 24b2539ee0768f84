// The kqmj-server executable: announces its listeners, serves, and stops cleanly on a signal.

#include "TestCertificates.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct Child {
    pid_t pid { -1 };
    int stdout_fd { -1 };

    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (stdout_fd >= 0)
            ::close(stdout_fd);
    }

    bool start(std::vector<std::string> arguments)
    {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        std::string program = std::string(KQ_BINARY_DIR) + "/server/app/kqmj-server";
        std::vector<char*> argv { program.data() };
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        stdout_fd = pipe_fds[0];
        return error == 0;
    }

    // One stdout line, or "" when none came within the deadline.
    std::string read_line(std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(stdout_fd, &set);
            timeval tick { 0, 100000 };
            if (::select(stdout_fd + 1, &set, nullptr, nullptr, &tick) <= 0)
                continue;
            char c;
            if (::read(stdout_fd, &c, 1) != 1)
                return line;
            if (c == '\n')
                return line;
            line.push_back(c);
        }
        return line;
    }

    // The exit status, or -1 when it did not end within the deadline.
    int wait_exit(std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
};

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
    Child server;
    const char* base = std::getenv("KQ_TEST_TMP");
    ASSERT_TRUE(server.start({ "--oauth-port", "0", "--oauth-tls-port", "0", "--config",
                               std::string(KQ_SOURCE_DIR) + "/config", "--data",
                               std::string(base ? base : "/tmp") + "/server-data", "--tls-cert", certs.server_cert,
                               "--tls-key", certs.server_key }));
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

    ASSERT_EQ(::kill(server.pid, SIGTERM), 0);
    EXPECT_EQ(server.wait_exit(), 0);
}

TEST(ServerApp, https_without_a_configured_pair_serves_with_a_throwaway_one_in_the_data_folder)
{
    std::string data = fresh_test_folder() + "data";
    Child server;
    // The shipped config folder has no tls/ pair.
    ASSERT_TRUE(server.start({ "--oauth-tls-port", "0", "--config", std::string(KQ_SOURCE_DIR) + "/config", "--data",
                               data }));
    int https_port = port_of(server.read_line(), "oauth-tls");
    ASSERT_GT(https_port, 0);
    httplib::SSLClient tls("127.0.0.1", https_port);
    tls.set_ca_cert_path((data + "/tls/oauth.crt").c_str());
    tls.enable_server_certificate_verification(true);
    auto head = tls.Get("/headimg/oKQMJ0000000000000000000001/46");
    ASSERT_TRUE(head) << httplib::to_string(head.error());
    EXPECT_EQ(head->status, 200);
    ASSERT_EQ(::kill(server.pid, SIGTERM), 0);
    EXPECT_EQ(server.wait_exit(), 0);

    Child given;
    ASSERT_TRUE(given.start({ "--oauth-tls-port", "0", "--config", std::string(KQ_SOURCE_DIR) + "/config", "--data",
                              data, "--tls-cert", data + "/missing.crt" }));
    EXPECT_EQ(given.wait_exit(), 1) << "a pair named on the command line is never replaced";
}

TEST(ServerApp, refuses_bad_options)
{
    for (std::vector<std::string> arguments : { std::vector<std::string> { "--oauth-port", "70000" },
                                                std::vector<std::string> { "--frobnicate", "1" },
                                                std::vector<std::string> {} }) {
        Child server;
        ASSERT_TRUE(server.start(arguments));
        EXPECT_EQ(server.wait_exit(), 2);
    }
}

} // namespace
