#pragma once
// A program of the project run as a process by a test: its standard output read line by line as
// it comes (on a thread of its own), its standard error into a file, and its end waited for with a
// bound. A run still going when the object goes is killed.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tooltest {

class ProgramRun {
public:
    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_reader.joinable())
            m_reader.join();
    }

    bool start(const std::string& program, std::vector<std::string> arguments, const std::filesystem::path& errors)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv { const_cast<char*>(program.c_str()) };
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int error = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (error != 0) {
            m_pid = -1;
            ::close(fds[0]);
            return false;
        }
        m_reader = std::thread([this, fd = fds[0]] { read_lines(fd); });
        return true;
    }

    // The first line (from the start) that `wanted` accepts, waiting up to `bound` for it.
    std::optional<std::string> wait_for_line(
        const std::function<bool(const std::string&)>& wanted, std::chrono::seconds bound)
    {
        std::unique_lock lock(m_mutex);
        std::optional<std::string> found;
        m_changed.wait_for(lock, bound, [&] {
            for (const std::string& line : m_lines) {
                if (wanted(line)) {
                    found = line;
                    return true;
                }
            }
            return m_closed;
        });
        return found;
    }

    // The exit code, 128 + the signal for a killed run; -1 (and the run killed) past `bound`.
    int wait(std::chrono::seconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
        if (m_reader.joinable())
            m_reader.join();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    void read_lines(int fd)
    {
        std::string line;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    line.push_back(buffer[i]);
                    continue;
                }
                std::lock_guard lock(m_mutex);
                m_lines.push_back(line);
                line.clear();
                m_changed.notify_all();
            }
        }
        ::close(fd);
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    pid_t m_pid { -1 };
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_closed { false };
};

} // namespace tooltest
