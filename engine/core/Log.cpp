/*
 * Sends log lines to stderr and to registered sinks, all through one process-wide state guarded by
 * a recursive mutex. The formatting functions build their text first and then pass through
 * log_write(). LogCapture is itself a sink: it registers on construction, stores lines under its
 * own mutex, and undoes its changes on destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

struct LogState {
    std::recursive_mutex mutex; // a sink may log again (it then sees its own line twice at most)
    std::vector<std::pair<int, LogSink>> sinks;
    int next_id { 1 };
    bool echo { true };
};

LogState& state()
{
    static LogState* s = new LogState; // never destroyed: logging works during static teardown
    return *s;
}

const char* level_prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "D";
    case LogLevel::Info:
        return "I";
    case LogLevel::Warning:
        return "W";
    case LogLevel::Error:
        return "E";
    }
    return "?";
}

} // namespace

void log_write(LogLevel level, std::string_view text)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo)
        std::fprintf(stderr, "[%s] %.*s\n", level_prefix(level), static_cast<int>(text.size()), text.data());
    // Copy: a sink may remove itself while being called.
    auto sinks = s.sinks;
    // Because of the copy, a sink removed by an earlier one during this line still receives it.
    for (auto& [id, sink] : sinks)
        sink(level, text);
}

void log_vformat(LogLevel level, const char* format, va_list args)
{
    char buffer[4096];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        n = 0;
    // vsnprintf returns the length the whole text would have had, so 5000 becomes 4095 here. A
    // formatting failure logs an empty line.
    std::size_t length = static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
    log_write(level, std::string_view(buffer, length));
}

void log_format(LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log_vformat(level, format, args);
    va_end(args);
}

int add_log_sink(LogSink sink)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids count upwards and are not reused, so removing an outdated id does not hit a newer sink.
    int id = s.next_id++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void remove_log_sink(int id)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void set_log_console_echo(bool on)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

bool log_console_echo()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.echo;
}

LogCapture::LogCapture(Echo echo)
{
    // Read before echo is switched off, or the destructor would restore the wrong setting.
    m_previous_echo = log_console_echo();
    if (echo == Echo::Off)
        set_log_console_echo(false);
    // The sink holds `this`, so the capture must stay at its address.
    m_sink_id = add_log_sink([this](LogLevel, std::string_view text) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(text);
    });
}

LogCapture::~LogCapture()
{
    // Unregistering waits for the log lock, so no other thread is still writing to m_lines when it
    // is destroyed. Nested captures should end in reverse order, as each restores the echo it
    // found.
    remove_log_sink(m_sink_id);
    set_log_console_echo(m_previous_echo);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::size_t LogCapture::count(std::string_view needle) const
{
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto& line : m_lines) {
        // A line counts once however often it holds the needle; an empty needle matches every
        // line.
        if (line.find(needle) != std::string::npos)
            ++n;
    }
    return n;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace engine
