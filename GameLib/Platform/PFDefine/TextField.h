#pragma once
// Texts in fixed-size fields and at the end of payloads, as every record of the logon and game
// servers carries them.
//
// Reading never runs past the field: a text ends at its first zero byte or at the end of the
// field (or payload). Writing always leaves a terminated field: a text that does not fit is cut
// between UTF-8 characters, never inside one, and the bytes after the text are zeroed.

#include <cstddef>
#include <string>
#include <string_view>

namespace text_field {

// The bytes of `data` up to the first zero or up to `size`; "" for null data.
std::string read(const void* data, std::size_t size);
template <std::size_t N>
std::string read(const char (&field)[N])
{
    return read(field, N);
}

// The longest prefix of `text` that fits in `capacity` bytes and does not end inside a UTF-8
// character.
std::string_view cut_utf8(std::string_view text, std::size_t capacity);

// Copies `text` into a field of `size` bytes (see above); nothing happens for a null field or a
// size of 0.
void write(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void write(char (&field)[N], std::string_view text)
{
    write(field, N, text);
}

} // namespace text_field
