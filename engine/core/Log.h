#pragma once
// The engine log. Every line goes to the console (stderr) and to every registered sink.
// Safe to call from any thread; sinks are called with the log lock held, in registration order.
// Lines carry a subsystem prefix chosen by the caller ("NET: ...", "SKIN: ...").

#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one line (without its line feed).
void log_write(LogLevel level, std::string_view text);
// printf-style; the message is cut at 4095 bytes.
void log_format(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log_vformat(LogLevel level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

inline void log_info(std::string_view text) { log_write(LogLevel::Info, text); }
inline void log_warning(std::string_view text) { log_write(LogLevel::Warning, text); }
inline void log_error(std::string_view text) { log_write(LogLevel::Error, text); }

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Returns an id for remove_log_sink.
int add_log_sink(LogSink sink);
void remove_log_sink(int id);

// Whether lines are echoed to stderr (on by default). Captures may turn it off meanwhile.
void set_log_console_echo(bool on);
bool log_console_echo();

// Records every log line while it exists; tests use it to assert expected messages. With
// Echo::Off the console stays quiet meanwhile (expected errors do not clutter test output).
class LogCapture {
public:
    enum class Echo { Off, On };
    explicit LogCapture(Echo echo = Echo::Off);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Lines that contain `needle`.
    std::size_t count(std::string_view needle) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_sink_id { 0 };
    bool m_previous_echo { true };
};

} // namespace engine
