/*
 * Turns numbers and the local time into text, and copies text between std::string and fixed char
 * fields. The functions share no state and need no order of calls; the formatters write into local
 * buffers and return a std::string copy.
 */
#include "GameLib/Game/Script/UtilityFormat.h"

#include "GameLib/Game/FV/FvAssert.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace utility {

std::string paseInt(long long value, int width)
{
    char buffer[64];
    // The clamp to 0..40 keeps the result inside the 64 bytes. The sign counts towards the width:
    // -5 at width 3 gives "-05".
    std::snprintf(buffer, sizeof buffer, "%0*lld", width < 0 ? 0 : (width > 40 ? 40 : width), value);
    return buffer;
}

std::string paseFloat(double value, int digits)
{
    char buffer[512];
    // The largest double has 309 digits before the point; with sign, point and 40 decimals it
    // still fits into 512 bytes.
    std::snprintf(buffer, sizeof buffer, "%.*f", digits < 0 ? 0 : (digits > 40 ? 40 : digits), value);
    return buffer;
}

std::string AddFuHao(long long value)
{
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

std::string getSameSizeValue10(int value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string getTimeStr()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buffer[32];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &local);
    return std::string(buffer, length);
}

void StringToChar(const std::string& text, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    std::size_t length = text.size();
    if (length >= size) {
        // The text itself stays out of the log: fields like this also carry passwords.
        FV_ASSERT_FAILED("StringToChar " + std::to_string(length) + " bytes for a field of " + std::to_string(size));
        // Leaves one byte for the terminator. With size 5 and a three-byte character at bytes 2 to
        // 4, length goes from 4 to 2, so that character is dropped whole.
        length = size - 1;
        // Never leave half a character at the end of the field.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void CharToString(const char* chars, std::string& text)
{
    text = chars ? chars : "";
}

} // namespace utility
