#pragma once
// The script-value store: the module's named constants (texts, numbers, points, sizes) read
// from the script-value XML files, plus a few strings the servers send at run time.
//
// Five independent maps, one per kind (int, float, std::string, engine::Point, engine::Size),
// keyed by exact, case-sensitive byte strings: one key may have an int and a string value at
// the same time. addValue keeps the first definition of a key; setValue overwrites. Nothing is
// removed except by clear(), which empties all five. Main thread only.

#include "engine/core/Geometry.h"

#include <map>
#include <string>
#include <type_traits>

template<typename T>
concept ScriptValueKind = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string> ||
                          std::is_same_v<T, engine::Point> || std::is_same_v<T, engine::Size>;

class ScriptDataManager {
public:
    // The store, created empty on first call; it lives until the process ends.
    static ScriptDataManager* getInterface();

    // Inserts the key when it is new; otherwise logs "have already Value <key>" and keeps the
    // existing value.
    template<ScriptValueKind T>
    void addValue(const std::string& key, const T& value)
    {
        auto& map = values<T>();
        if (!map.emplace(key, value).second)
            reportDuplicate(key);
    }
    void addValue(const std::string& key, const char* value) { addValue<std::string>(key, value); }

    // Inserts the key or overwrites its value.
    template<ScriptValueKind T>
    void setValue(const std::string& key, const T& value)
    {
        values<T>().insert_or_assign(key, value);
    }
    void setValue(const std::string& key, const char* value) { setValue<std::string>(key, value); }

    template<ScriptValueKind T>
    bool haveValue(const std::string& key) const
    {
        return values<T>().contains(key);
    }

    // Copies the value of the key into `value`; false (and `value` untouched) when it is missing.
    template<ScriptValueKind T>
    bool getValue(const std::string& key, T& value) const
    {
        const auto& map = values<T>();
        auto found = map.find(key);
        if (found == map.end())
            return false;
        value = found->second;
        return true;
    }

    void clear();

private:
    ScriptDataManager() = default;

    template<ScriptValueKind T>
    using Map = std::map<std::string, T, std::less<>>;

    template<ScriptValueKind T>
    Map<T>& values()
    {
        return const_cast<Map<T>&>(static_cast<const ScriptDataManager*>(this)->values<T>());
    }
    template<ScriptValueKind T>
    const Map<T>& values() const
    {
        if constexpr (std::is_same_v<T, int>)
            return m_kIntValues;
        else if constexpr (std::is_same_v<T, float>)
            return m_kFloatValues;
        else if constexpr (std::is_same_v<T, std::string>)
            return m_kStringValues;
        else if constexpr (std::is_same_v<T, engine::Point>)
            return m_kPointValues;
        else
            return m_kSizeValues;
    }
    static void reportDuplicate(const std::string& key);

    Map<int> m_kIntValues;
    Map<float> m_kFloatValues;
    Map<std::string> m_kStringValues;
    Map<engine::Point> m_kPointValues;
    Map<engine::Size> m_kSizeValues;
};
