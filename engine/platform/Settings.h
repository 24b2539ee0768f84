#pragma once
// Persistent typed key-value settings (the client's "user defaults").
//
// Stored as XML in <writable directory>/settings.xml, file mode 0600 (it holds tokens). Every
// change is written through at once, atomically (temporary file, then rename), so a crash or a
// restart never loses or corrupts what was set. Reading a key that holds another type converts
// between the numeric types and bool; a string never converts to a number: the default is
// returned instead.

#include "engine/core/Result.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Settings {
public:
    // The settings of the writable directory, loaded on first use.
    static Settings& shared();

    // Settings kept in `path` (used by shared() and by tests).
    explicit Settings(std::string path);

    bool has(std::string_view key) const;
    bool get_bool(std::string_view key, bool fallback = false) const;
    int get_int(std::string_view key, int fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0.0f) const;
    double get_double(std::string_view key, double fallback = 0.0) const;
    std::string get_string(std::string_view key, std::string_view fallback = {}) const;

    void set_bool(std::string_view key, bool value);
    void set_int(std::string_view key, int value);
    void set_float(std::string_view key, float value);
    void set_double(std::string_view key, double value);
    void set_string(std::string_view key, std::string_view value);
    void remove(std::string_view key);

    // Writes now (setters already do); the result tells whether the file could be written.
    Result<void> flush();
    // Drops what is in memory and reads the file again (a restart, as far as settings go).
    void reload();
    const std::string& path() const { return m_path; }
    // Points shared() at a new file (tests give each case its own folder).
    static void reset_shared(std::string path);

private:
    using Value = std::variant<bool, int, float, double, std::string>;
    void set(std::string_view key, Value value);
    const Value* find(std::string_view key) const;

    std::string m_path;
    std::map<std::string, Value, std::less<>> m_values;
};

} // namespace engine
