#pragma once
// Text conversion between the servers' GBK text and the UTF-8 text the screen shows, and
// UTF-8 character handling. Every text received from a server passes through a_u8 before it
// is displayed.

#include <string>
#include <vector>

namespace utility {

// GBK -> UTF-8; "" for an empty text or a text that is not valid GBK.
std::string a_u8(const std::string& text);
// UTF-8 -> GBK; "" for an empty text, "Error" for a text that is not valid UTF-8 or holds a
// character GBK cannot represent.
std::string u8_a(const std::string& text);

// The characters of `text`, each as its bytes. A character's length comes from its first byte
// (below 0x80: 1, 0xC0-0xDF: 2, 0xE0-0xEF: 3, 0xF0-0xF7: 4, 0xF8-0xFB: 5, 0xFC-0xFD: 6, any
// other byte: 1); a character cut off by the end of the text keeps the bytes present.
std::vector<std::string> parseUTF8(const std::string& text);
// Characters [from, to) joined; "" when to < from; the whole text when it has fewer than `to`
// characters.
std::string subUTF8(const std::string& text, int from, int to);
// The length in bytes.
int utf8_len(const std::string& text);
// True when every byte is an ASCII digit or letter (true for "").
bool isNumAZ(const std::string& text);
// Every line feed replaced by `replacement`.
std::string stringReplaceEnter(const std::string& text, const std::string& replacement);

} // namespace utility
