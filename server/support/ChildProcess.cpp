/*
 * Spawns a program with its output on a pipe, then reads, signals and reaps it under time bounds.
 * Bytes read from the pipe gather in m_pending, from which lines are cut. A descriptor or pid of
 * -1 marks what is closed or already reaped. Output and process end independently, so lines can
 * still be read after the exit code has been collected.
 */
#include "server/support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace kqsrv {

namespace {

using Clock = std::chrono::steady_clock;

// Resets the caller's variable, so a second call does nothing and cannot close an unrelated file
// that has since received the same number.
void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ChildProcess::~ChildProcess()
{
    // A reaped child has m_pid at -1 and is skipped below. SIGKILL cannot be caught, so the
    // blocking waitpid after it is not held up by the child's own handlers.
    close_input();
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    close_fd(m_output);
}

bool ChildProcess::start(const ChildPlan& plan)
{
    int out[2];
    int in[2] { -1, -1 };
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (plan.input && ::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    // The pipes' ends are close-on-exec; dup2 gives the child's copies without the flag.
    posix_spawn_file_actions_t actions;
    // The flag also keeps the parent's ends out of the child. If the child held the write end of
    // its own input, close_input() would never give it an end of file.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (plan.input)
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!plan.errors.empty())
        posix_spawn_file_actions_addopen(
            &actions, STDERR_FILENO, plan.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv needs writable strings that stay put during the call, so it points into these local
    // copies. posix_spawn takes the program as a path and does not search PATH.
    std::string program = plan.program.string();
    std::vector<std::string> words = plan.arguments;
    std::vector<char*> argv { program.data() };
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The child's pipe ends are closed here once it has its own: while the parent held out[1],
    // reading would never reach the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_output = out[0];
    if (plan.input) {
        ::close(in[0]);
        m_input = in[1];
        // A child that has gone must fail a write, not end the writer.
        std::signal(SIGPIPE, SIG_IGN);
    }
    // posix_spawn returns its error instead of setting errno, and leaves the pid unspecified on
    // failure, hence the reset.
    if (error != 0) {
        m_pid = -1;
        close_fd(m_output);
        close_input();
        return false;
    }
    return true;
}

// Does one poll and at most one read. True also covers a timeout or an interrupted poll, so it
// does not mean that data came; callers look at m_pending or poll again.
bool ChildProcess::fill(int timeout_ms)
{
    pollfd ready { m_output, POLLIN, 0 };
    if (::poll(&ready, 1, timeout_ms) <= 0)
        return true;
    char chunk[4096];
    const ssize_t got = ::read(m_output, chunk, sizeof chunk);
    // Zero means that every holder of the write end has closed it, including processes the child
    // started. A read error ends the output in the same way.
    if (got <= 0) {
        close_fd(m_output);
        return false;
    }
    m_pending.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// With "a\nbc" pending it returns "a" and keeps "bc", which is held back while the output is open
// because the rest may still come.
std::optional<std::string> ChildProcess::take_line()
{
    const auto newline = m_pending.find('\n');
    if (newline == std::string::npos) {
        if (m_output >= 0 || m_pending.empty())
            return std::nullopt;
        // The last line had no newline.
        return std::exchange(m_pending, {});
    }
    std::string line = m_pending.substr(0, newline);
    m_pending.erase(0, newline + 1);
    return line;
}

// Lines already buffered are returned before the clock is looked at, so a zero bound can still
// yield one. The deadline is fixed once, so a trickle of partial data does not extend it.
std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    for (;;) {
        if (auto line = take_line())
            return line;
        if (m_output < 0)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // The result is not needed: an end shows as m_output at -1, after the next take_line() has
        // had its chance at an unterminated rest.
        fill(static_cast<int>(left.count()));
    }
}

std::vector<std::string> ChildProcess::available_lines()
{
    while (m_output >= 0) {
        // Polled here as well because fill() also returns true when nothing was there, which would
        // keep this loop spinning.
        pollfd ready { m_output, POLLIN, 0 };
        if (::poll(&ready, 1, 0) <= 0)
            break;
        fill(0);
    }
    std::vector<std::string> lines;
    while (auto line = take_line())
        lines.push_back(std::move(*line));
    return lines;
}

// Makes a single write; false can also mean that only part of the line was taken.
bool ChildProcess::write_line(const std::string& line)
{
    if (m_input < 0)
        return false;
    const std::string text = line + "\n";
    return ::write(m_input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::close_input()
{
    close_fd(m_input);
}

bool ChildProcess::signal(int number) const
{
    // The test on m_pid matters: kill() with -1 would signal every process the caller may signal.
    return m_pid > 0 && ::kill(m_pid, number) == 0;
}

void ChildProcess::reap(int status)
{
    m_pid = -1;
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
    m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Also reaps a child found to have ended, so a later wait() returns the stored code at once.
bool ChildProcess::alive()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    reap(status);
    return false;
}

// Polls every 5 ms, as waitpid has no timeout, and tries once before testing the bound. The output
// is not drained here, so a child blocked on a full pipe cannot finish in the meantime.
int ChildProcess::wait(std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    while (m_pid > 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            reap(status);
            break;
        }
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_exit;
}

long ChildProcess::resident_kib() const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // "VmRSS:   1234 kB" gives 1234, since stol skips the blanks and stops at the unit.
        // Without a child the path does not exist and the result is -1.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace kqsrv
