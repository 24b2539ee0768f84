// The logon part of the kqmj-server executable: announced, reachable, stopped by a signal.

#include "tests/server/logon/LogonFixture.h"

#include <csignal>
#include <regex>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace logontest {

namespace {

class ServerProcess {
public:
    ~ServerProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout >= 0)
            ::close(m_stdout);
    }

    bool start(std::vector<std::string> arguments)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string program = std::string(KQ_BINARY_DIR) + "/server/app/kqmj-server";
        std::vector<char*> argv { program.data() };
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int error = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_stdout = fds[0];
        return error == 0;
    }

    std::string read_line()
    {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(m_stdout, &set);
            timeval tick { 0, 100000 };
            if (::select(m_stdout + 1, &set, nullptr, nullptr, &tick) <= 0)
                continue;
            char c;
            if (::read(m_stdout, &c, 1) != 1 || c == '\n')
                return line;
            line.push_back(c);
        }
        return line;
    }

    int signal_and_wait(int signal)
    {
        ::kill(m_pid, signal);
        return wait();
    }

    int wait()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t m_pid { -1 };
    int m_stdout { -1 };
};

std::uint16_t logon_port(const std::string& line)
{
    std::smatch match;
    static const std::regex pattern("listening logon 127\\.0\\.0\\.1:(\\d+)");
    return std::regex_match(line, match, pattern) ? static_cast<std::uint16_t>(std::stoi(match[1])) : 0;
}

TEST(ServerAppLogon, serves_sign_ins_from_a_new_data_folder_and_stops_on_each_signal)
{
    kqsrv::LogonConfig config = deployment_config();
    std::filesystem::path data = scratch_folder(test_name()) / "not" / "there" / "yet";
    for (int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        ServerProcess server;
        ASSERT_TRUE(server.start({ "--logon-port", "0", "--data", data.string(), "--config",
                                   std::string(KQ_SOURCE_DIR) + "/config" }));
        std::uint16_t port = logon_port(server.read_line());
        ASSERT_NE(port, 0);
        auto outcome = kqsrv::sign_in(port, "WeiXinoKQMJapp", config.settings.wechat_password, "应用");
        ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
        EXPECT_TRUE(outcome.value().success);
        EXPECT_TRUE(outcome.value().logon_finished);
        // The account made by the first run is found by the second.
        EXPECT_EQ(outcome.value().refusals.size(), signal == SIGINT ? 1u : 0u);
        EXPECT_EQ(server.signal_and_wait(signal), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(data / "logon.sqlite"));
}

TEST(ServerAppLogon, a_config_folder_without_the_logon_files_is_an_error)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({ "--logon-port", "0", "--data", scratch_folder(test_name()).string(), "--config",
                               scratch_folder(test_name() + "-config").string() }));
    EXPECT_EQ(server.wait(), 1);
}

} // namespace

} // namespace logontest
