#pragma once
// A program of the project run as a process by a test: its standard output read line by line as
// it comes (on a thread of its own), its standard error into a file, and its end waited for with a
// bound. A run still going when the object goes is killed.

#include "server/support/ChildProcess.h"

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

namespace tooltest {

class ProgramRun {
public:
    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun()
    {
        // Killed, its output ends and the reader with it.
        m_child.signal(SIGKILL);
        if (m_reader.joinable())
            m_reader.join();
    }

    bool start(const std::string& program, std::vector<std::string> arguments, const std::filesystem::path& errors)
    {
        if (!m_child.start({ program, std::move(arguments), errors }))
            return false;
        m_reader = std::thread([this] { read_lines(); });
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
        int code = m_child.wait(bound);
        if (code < 0) {
            m_child.signal(SIGKILL);
            m_child.wait(std::chrono::seconds(30));
        }
        if (m_reader.joinable())
            m_reader.join();
        return code;
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    void read_lines()
    {
        while (!m_child.ended()) {
            std::optional<std::string> line = m_child.read_line(std::chrono::seconds(1));
            if (!line)
                continue;
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::move(*line));
            m_changed.notify_all();
        }
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    kqsrv::ChildProcess m_child;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_closed { false };
};

} // namespace tooltest
