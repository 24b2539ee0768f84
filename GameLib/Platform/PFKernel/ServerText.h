#pragma once
// Texts the logon server sends, as the missions hand them on.

#include <cstddef>
#include <string>

namespace server_text {

// GBK -> UTF-8; a text that is not valid GBK is kept as it came (the player sees something
// rather than nothing).
std::string to_utf8(const std::string& gbk);

// The zero-terminated text that starts `offset` bytes into a payload of `size` bytes; it ends at
// its zero or at the end of the payload. "" when the payload is shorter than `offset`.
std::string at(const void* data, int size, std::size_t offset);

} // namespace server_text
