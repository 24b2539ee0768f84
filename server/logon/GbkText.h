#pragma once
// Text handling of the logon server: clients send UTF-8, the server answers in the GBK code page
// (the client converts every server text back with its own GBK reader). Stored texts stay UTF-8.
//
// Characters GBK cannot represent (emoji, most scripts outside Chinese) go out as "?", and bytes
// that are not UTF-8 are taken as "?" too, so a conversion never fails and never drops the rest
// of a text.

#include <cstddef>
#include <string>
#include <string_view>

namespace kqsrv::text {

// UTF-8 -> GBK.
std::string to_gbk(std::string_view utf8);
// GBK -> UTF-8; invalid bytes become "?". For tools and tests that read the server's texts.
std::string from_gbk(std::string_view gbk);

// The text with every invalid UTF-8 sequence replaced by "?" and every control character
// (below 0x20, and 0x7F) removed.
std::string clean_utf8(std::string_view text);

// The longest prefix of (valid) UTF-8 `text`, cut between characters, whose GBK form has at most
// `max_gbk_bytes` bytes.
std::string cut_utf8_for_gbk(std::string_view utf8, std::size_t max_gbk_bytes);

// The longest prefix of GBK `text` of at most `max_bytes`, cut between characters.
std::string_view cut_gbk(std::string_view gbk, std::size_t max_bytes);

// Copies `text` (already GBK) into a fixed field of `field_size` bytes, cut between characters so
// that the field always ends with a zero byte; the rest of the field is zeroed.
void copy_gbk_field(char* field, std::size_t field_size, std::string_view gbk);

// The text of a fixed field received from a client: the bytes up to the first zero. Empty optional
// semantics are up to the caller: `terminated` tells whether a zero was found inside the field.
std::string_view field_text(const char* field, std::size_t field_size, bool* terminated = nullptr);

} // namespace kqsrv::text
