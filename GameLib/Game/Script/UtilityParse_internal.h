#pragma once
// The one number reader behind parseInt and parseFloat, for other helpers of this folder that
// need the same rules in another type (locations are read as doubles).

#include <locale>
#include <sstream>
#include <string>
#include <string_view>

namespace utility::detail {

template<typename T>
T parseNumber(std::string_view text)
{
    // One stream per thread: building and imbuing a stream costs more than the reading.
    thread_local std::istringstream stream = [] {
        std::istringstream classic;
        classic.imbue(std::locale::classic());
        return classic;
    }();
    stream.clear();
    stream.str(std::string(text));
    T value {};
    if (!(stream >> value))
        return T {};
    // What follows the number may only be spaces and tabs.
    for (char c; stream.get(c);) {
        if (c != ' ' && c != '\t')
            return T {};
    }
    return value;
}

} // namespace utility::detail
