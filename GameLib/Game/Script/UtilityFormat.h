#pragma once
// Number and text formatting, and copies between strings and fixed-size text fields.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

namespace utility {

namespace detail {
// Byte-sized integers are numbers here, not characters; a plain char stays a character.
template<typename T>
decltype(auto) streamable(const T& value)
{
    if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>)
        return static_cast<int>(value);
    else
        return (value);
}
} // namespace detail

// The arguments written one after another with standard stream formatting; bools as
// "true"/"false".
template<typename... Args>
    requires(sizeof...(Args) >= 1)
std::string toString(const Args&... args)
{
    std::ostringstream stream;
    stream << std::boolalpha;
    (stream << ... << detail::streamable(args));
    return stream.str();
}

// `value` in decimal, zero-padded to at least `width` digits ("%0*d").
std::string paseInt(long long value, int width);
// `value` with exactly `digits` decimals ("%.*f").
std::string paseFloat(double value, int digits);
// "+" before a positive value; zero and negative values as they are.
std::string AddFuHao(long long value);
// "0" before a value below 10 (two-digit clock fields).
std::string getSameSizeValue10(int value);
// The local time as "%Y%m%d%H%M%S".
std::string getTimeStr();

// Copies `text` into a fixed field of `size` bytes, always terminated. A text of `size` bytes
// or more is reported and cut before the last whole UTF-8 character that fits.
void StringToChar(const std::string& text, char* buffer, std::size_t size);
template<std::size_t N>
void StringToChar(const std::string& text, char (&buffer)[N])
{
    StringToChar(text, buffer, N);
}
// The text of a zero-terminated field; the array form never reads past the field.
void CharToString(const char* chars, std::string& text);
template<std::size_t N>
void CharToString(const char (&chars)[N], std::string& text)
{
    std::size_t length = 0;
    while (length < N && chars[length] != '\0')
        ++length;
    text.assign(chars, length);
}

} // namespace utility
