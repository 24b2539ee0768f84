/*
 * Moves text between fixed-size char fields and strings, with write() leaving it to cut_utf8() to
 * decide where an overlong text ends.
 */
#include "GameLib/Platform/PFDefine/TextField.h"

#include <cstring>

namespace text_field {

std::string read(const void* data, std::size_t size)
{
    if (!data)
        return {};
    const char* chars = static_cast<const char*>(data);
    const void* zero = std::memchr(chars, 0, size);
    std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chars) : size;
    return std::string(chars, length);
}

std::string_view cut_utf8(std::string_view text, std::size_t capacity)
{
    if (text.size() <= capacity)
        return text;
    // text[length] is readable because the text is longer than the capacity. With capacity 4 and
    // the bytes a, b, c, E4, BD, A0, text[4] is the continuation byte BD, so length drops to 3 and
    // E4 goes too.
    std::size_t length = capacity;
    // A continuation byte at the cut means the character before it would lose its tail.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

void write(char* field, std::size_t size, std::string_view text)
{
    if (!field || size == 0)
        return;
    // One byte is held back, so the memset below has at least one byte to zero.
    std::string_view kept = cut_utf8(text, size - 1);
    std::memcpy(field, kept.data(), kept.size());
    std::memset(field + kept.size(), 0, size - kept.size());
}

} // namespace text_field
