#pragma once
// Script-value readers with placeholder filling.
//
// A text template holds "#" placeholders, filled in argument order: each non-empty value
// replaces the first "#" left in the text, searching from the start every time. An empty
// value is skipped (its "#" stays for the next value), and a value that itself contains "#"
// offers that "#" to the next value.

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace utility {

// The string value of `key`. A missing key reads as ""; it is reported (as ScriptData does)
// only when `mustExist` is true.
std::string getScriptString(const std::string& key, bool mustExist = true);

std::string getScriptReplaceValueStr(const std::string& key, const std::string& a);
std::string getScriptReplaceValueStr(const std::string& key, const std::string& a, const std::string& b,
                                     const std::string& c);

namespace detail {
inline std::string replaceText(std::string_view text)
{
    return std::string(text);
}
template<std::integral T>
std::string replaceText(T value)
{
    if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(value));
    else
        return std::to_string(static_cast<unsigned long long>(value));
}
} // namespace detail

// Up to three values: strings as they are, integers in decimal.
template<typename... Args>
    requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 3)
std::string getScriptReplaceValue(const std::string& key, const Args&... args)
{
    std::string texts[3];
    std::size_t i = 0;
    ((texts[i++] = detail::replaceText(args)), ...);
    return getScriptReplaceValueStr(key, texts[0], texts[1], texts[2]);
}

} // namespace utility
