#pragma once
// The kqmj-server executable as a child process of a test: started with arguments, its standard
// output read line by line, stopped by a signal (SIGKILL on destruction if still running).

#include <chrono>
#include <csignal>
#include <optional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace servertest {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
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

    // The next line of its standard output; empty at its end or after 30 s.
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

    // The port of the first "listening <part> 127.0.0.1:<port>" line; 0 if none comes.
    std::uint16_t port_of(const std::string& part)
    {
        const std::regex pattern("listening " + part + " 127\\.0\\.0\\.1:(\\d+)");
        for (std::string line = read_line(); !line.empty(); line = read_line()) {
            std::smatch match;
            if (std::regex_match(line, match, pattern))
                return static_cast<std::uint16_t>(std::stoi(match[1]));
        }
        return 0;
    }

    int signal_and_wait(int signal)
    {
        ::kill(m_pid, signal);
        return wait();
    }

    // Its exit status (128 + the signal that ended it); -1 if it is still running after 30 s.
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

} // namespace servertest
