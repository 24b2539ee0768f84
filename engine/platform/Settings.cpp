/*
 * Keeps typed values in a map and mirrors them to an XML file. reload fills the map from the file;
 * set and remove change the map and then have flush rewrite the whole file through Files. Getters
 * look only at memory, so edits made to the file by others stay unseen until reload. The path is
 * fixed at construction, so the writable directory has to be chosen before the first call of
 * shared().
 */
#include "engine/platform/Settings.h"

#include "engine/platform/Files.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

namespace engine {

namespace {

// Holds the instance that shared() creates and reset_shared() replaces. The slot itself is never
// destroyed, so settings remain usable during static destruction.
std::unique_ptr<Settings>& shared_slot()
{
    static auto* slot = new std::unique_ptr<Settings>;
    return *slot;
}

// Converts whichever number or bool is stored to T: true gives 1, and a stored 2.9 read as int
// gives 2. A string matches none of the cases and ends at the fallback.
template<typename T>
T numeric(const std::variant<bool, int, float, double, std::string>& value, T fallback)
{
    if (const auto* b = std::get_if<bool>(&value))
        return static_cast<T>(*b ? 1 : 0);
    if (const auto* i = std::get_if<int>(&value))
        return static_cast<T>(*i);
    if (const auto* f = std::get_if<float>(&value))
        return static_cast<T>(*f);
    if (const auto* d = std::get_if<double>(&value))
        return static_cast<T>(*d);
    return fallback;
}

std::string format_double(double value)
{
    char buffer[64];
    // 17 significant digits are enough for any double to read back as the same value. The longest
    // such text is about 24 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

} // namespace

Settings& Settings::shared()
{
    auto& slot = shared_slot();
    // The writable directory is looked up only when the slot is empty, so calling reset_shared
    // first keeps the default location untouched.
    if (!slot)
        slot = std::make_unique<Settings>(Files::shared().writable_directory() + "settings.xml");
    return *slot;
}

void Settings::reset_shared(std::string path)
{
    // The previous instance is destroyed here, so references obtained earlier from shared() must
    // not be used afterwards.
    shared_slot() = std::make_unique<Settings>(std::move(path));
}

Settings::Settings(std::string path) : m_path(std::move(path))
{
    reload();
}

void Settings::reload()
{
    // Cleared before parsing, so after a failed load the settings are empty rather than left over
    // from before.
    m_values.clear();
    pugi::xml_document document;
    auto parsed = document.load_file(m_path.c_str());
    if (!parsed) {
        // A missing file is the normal state before the first change and is not worth a warning.
        if (parsed.status != pugi::status_file_not_found)
            log_format(LogLevel::Warning, "SETTINGS: %s unreadable (%s); starting empty", m_path.c_str(),
                       parsed.description());
        return;
    }
    // If a key is repeated, the last element with a known type wins, since each one assigns to the
    // same map entry.
    for (auto node : document.child("settings").children("value")) {
        std::string key = node.attribute("key").value();
        std::string type = node.attribute("type").value();
        const char* text = node.text().get();
        if (key.empty())
            continue;
        // Only the exact text "true", as flush writes it, gives true; anything else is false.
        if (type == "bool")
            m_values[key] = std::string_view(text) == "true";
        else if (type == "int")
            m_values[key] = node.text().as_int();
        else if (type == "float")
            m_values[key] = node.text().as_float();
        else if (type == "double")
            m_values[key] = node.text().as_double();
        else if (type == "string")
            m_values[key] = std::string(text);
        else
            log_format(LogLevel::Warning, "SETTINGS: unknown type '%s' of key '%s' ignored", type.c_str(), key.c_str());
    }
}

Result<void> Settings::flush()
{
    pugi::xml_document document;
    auto root = document.append_child("settings");
    // The map is sorted by key, so the same settings give the same file whatever order they were
    // set in.
    for (const auto& [key, value] : m_values) {
        auto node = root.append_child("value");
        node.append_attribute("key") = key.c_str();
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branches must be chosen at compile time, because the code for one type would
                // not compile for another. An int 5 is stored with type "int" and text "5", and
                // reload uses that type to restore the same alternative.
                if constexpr (std::is_same_v<T, bool>) {
                    node.append_attribute("type") = "bool";
                    node.text() = v ? "true" : "false";
                } else if constexpr (std::is_same_v<T, int>) {
                    node.append_attribute("type") = "int";
                    node.text() = std::to_string(v).c_str();
                } else if constexpr (std::is_same_v<T, float>) {
                    node.append_attribute("type") = "float";
                    // Widening a float to double is exact, so 0.1f is written as
                    // 0.10000000149011612 and narrows back to the same float.
                    node.text() = format_double(static_cast<double>(v)).c_str();
                } else if constexpr (std::is_same_v<T, double>) {
                    node.append_attribute("type") = "double";
                    node.text() = format_double(v).c_str();
                } else {
                    node.append_attribute("type") = "string";
                    node.text() = v.c_str();
                }
            },
            value);
    }
    std::ostringstream out;
    document.save(out, "  ");
    return Files::shared().write_atomically(m_path, out.str(), 0600);
}

const Settings::Value* Settings::find(std::string_view key) const
{
    // The map's std::less<> comparator allows searching by string_view without building a
    // std::string.
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

bool Settings::has(std::string_view key) const
{
    return find(key) != nullptr;
}

bool Settings::get_bool(std::string_view key, bool fallback) const
{
    const Value* value = find(key);
    // The fallback passed to numeric matters only for a stored string: with fallback true it
    // returns 1, which the comparison turns back into true.
    return value ? numeric<int>(*value, fallback ? 1 : 0) != 0 : fallback;
}

int Settings::get_int(std::string_view key, int fallback) const
{
    const Value* value = find(key);
    return value ? numeric<int>(*value, fallback) : fallback;
}

float Settings::get_float(std::string_view key, float fallback) const
{
    const Value* value = find(key);
    return value ? numeric<float>(*value, fallback) : fallback;
}

double Settings::get_double(std::string_view key, double fallback) const
{
    const Value* value = find(key);
    return value ? numeric<double>(*value, fallback) : fallback;
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) const
{
    const Value* value = find(key);
    // Numbers and bools are not formatted as text; reading one as a string returns the fallback.
    if (const auto* s = value ? std::get_if<std::string>(value) : nullptr)
        return *s;
    return std::string(fallback);
}

void Settings::set(std::string_view key, Value value)
{
    auto it = m_values.find(key);
    // Setting an unchanged value costs no disk write. Variant equality also compares the held
    // type, so replacing bool true with int 1 counts as a change and is stored.
    if (it != m_values.end() && it->second == value)
        return;
    if (it == m_values.end())
        m_values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    // A failed write is only logged. The new value stays in memory, and the next successful flush
    // includes it because it writes the whole map.
    if (auto written = flush(); written.is_error())
        log_format(LogLevel::Error, "SETTINGS: %s", written.error().message.c_str());
}

// The argument's type selects the variant alternative, and with it the type written to the file,
// so set_bool and set_int on the same key store different types.
void Settings::set_bool(std::string_view key, bool value) { set(key, value); }
void Settings::set_int(std::string_view key, int value) { set(key, value); }
void Settings::set_float(std::string_view key, float value) { set(key, value); }
void Settings::set_double(std::string_view key, double value) { set(key, value); }
void Settings::set_string(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void Settings::remove(std::string_view key)
{
    auto it = m_values.find(key);
    // Removing an unknown key leaves the file untouched.
    if (it == m_values.end())
        return;
    m_values.erase(it);
    if (auto written = flush(); written.is_error())
        log_format(LogLevel::Error, "SETTINGS: %s", written.error().message.c_str());
}

} // namespace engine
