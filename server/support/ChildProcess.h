#pragma once
// A program run as a child of a test, tool or benchmark: its standard output read line by line
// with a bound on every wait, its standard input a pipe or /dev/null, its standard error a file of
// the caller's (or the caller's own), and its end waited for with a bound. A child still running
// when the object goes is killed (SIGKILL) and reaped, so no test leaves one behind.
//
//     kqsrv::ChildProcess server;
//     if (server.start({ program, { "--game-port", "0" }, .errors = work / "server.log" }))
//         while (auto line = server.read_line(30s)) ...;
//     server.signal(SIGTERM); int code = server.wait(30s);

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kqsrv {

struct ChildPlan {
    std::filesystem::path program;
    std::vector<std::string> arguments; // after the program's own name
    // Empty: the caller's standard error.
    std::filesystem::path errors {};
    // A pipe written through write_line(); otherwise /dev/null.
    bool input {};
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const ChildPlan& plan);
    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    // The next whole line of its standard output (without the newline); nullopt when none comes
    // within `bound` or the output has ended (see ended()).
    std::optional<std::string> read_line(std::chrono::milliseconds bound);
    // The whole lines already written, without waiting.
    std::vector<std::string> available_lines();
    // True once its standard output is closed and every line has been read.
    bool ended() const { return m_output < 0 && m_pending.empty(); }
    // For a caller that polls several children at once.
    int output_fd() const { return m_output; }

    bool write_line(const std::string& line);
    void close_input();

    bool signal(int number) const;
    // Not yet ended (nor reaped by wait()).
    bool alive();
    // Its exit code, 128 + the signal that ended it; -1 if it is still running after `bound`.
    int wait(std::chrono::milliseconds bound);
    // Resident memory in KiB (VmRSS); -1 when it cannot be read.
    long resident_kib() const;

private:
    // Reads what is there into m_pending; false at the end of the output.
    bool fill(int timeout_ms);
    std::optional<std::string> take_line();
    void reap(int status);

    pid_t m_pid { -1 };
    int m_input { -1 };
    int m_output { -1 };
    std::string m_pending;
    int m_exit { -1 };
};

} // namespace kqsrv
