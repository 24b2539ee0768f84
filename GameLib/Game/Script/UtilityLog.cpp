/*
 * Formats a printf-style message into a bounded buffer, appends it to the debug file if one is
 * set, and then writes it to the engine log. The file name and prefix sit in one mutex-guarded
 * state, which the setters change and log copies, so a change applies to later messages.
 */
#include "GameLib/Game/Script/UtilityLog.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace utility {

namespace {

// The message limit of the log: 1021 characters, the line feed and the terminator.
constexpr std::size_t kMessageBuffer = 1024;
constexpr std::size_t kMaxMessage = 1021;

struct DebugLogState {
    std::mutex mutex;
    std::string file_name;
    std::string prefix;
};

// Built on the first call and never deleted; the language makes that first initialisation
// thread-safe.
DebugLogState& state()
{
    static auto* s = new DebugLogState; // used during static teardown too
    return *s;
}

} // namespace

void setDebugFileName(const std::string& name)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // An empty name must stay empty and not become ".txt", because log() takes an empty file_name
    // as "no file".
    s.file_name = name.empty() ? std::string() : name + ".txt";
}

void setPaseTime(const std::string& text)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.prefix = text;
}

void log(const char* format, ...)
{
    char buffer[kMessageBuffer];
    va_list args;
    va_start(args, format);
    // Bounded: a long nickname or server text must never overrun the buffer.
    int written = std::vsnprintf(buffer, kMaxMessage + 1, format, args);
    va_end(args);
    // vsnprintf returns the length the full message would have had, or a negative value on
    // failure. So 3000 is cut to 1021 below, and a failure logs an empty message.
    std::size_t length = written < 0 ? 0 : static_cast<std::size_t>(written);
    if (length > kMaxMessage)
        length = kMaxMessage;
    std::string_view message(buffer, length);

    // Copies taken under the lock, so that the file is written without holding it and the setters
    // do not wait for the disk.
    std::string file_name;
    std::string prefix;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        file_name = s.file_name;
        prefix = s.prefix;
    }
    if (!file_name.empty()) {
        std::string path = engine::Files::shared().writable_directory() + file_name;
        std::string line = prefix + " " + std::string(message) + "\n";
        auto appended = engine::Files::shared().write(path, line, engine::Files::WriteMode::Append);
        // Reported through the engine log directly: calling log() here would try the same file
        // again and could recurse without end.
        if (appended.is_error())
            engine::log_format(engine::LogLevel::Warning, "LOG: debug file lost a line: %s",
                               appended.error().message.c_str());
    }
    engine::log_write(engine::LogLevel::Info, message);
}

} // namespace utility
