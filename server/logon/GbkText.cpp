#include "server/logon/GbkText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace kqsrv::text {

namespace {

// One descriptor per direction and thread: opening one costs far more than converting a name.
class Converter {
public:
    Converter(const char* to, const char* from) : m_descriptor(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_descriptor);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_descriptor != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns the input bytes consumed. Stops at the first
    // sequence it cannot convert (or at the end).
    std::size_t convert_some(std::string_view in, std::string& out)
    {
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        char* next_in = const_cast<char*>(in.data()); // iconv does not write through it
        std::size_t in_left = in.size();
        while (in_left > 0) {
            char buffer[1024];
            char* next_out = buffer;
            std::size_t out_left = sizeof buffer;
            std::size_t result = iconv(m_descriptor, &next_in, &in_left, &next_out, &out_left);
            out.append(buffer, sizeof buffer - out_left);
            if (result != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue; // the buffer was full: go on with a fresh one
            break;        // EILSEQ or EINVAL: the caller decides what the bad bytes become
        }
        return in.size() - in_left;
    }

private:
    iconv_t m_descriptor;
};

// Length of the valid UTF-8 character at the start of `text`, 0 when it is not one.
std::size_t utf8_character(std::string_view text)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(0);
    std::size_t length;
    std::uint32_t minimum;
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    std::uint32_t code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Length of the GBK character at the start of `text` (a lead byte 0x81-0xFE takes two bytes).
std::size_t gbk_character(std::string_view text)
{
    auto first = static_cast<unsigned char>(text[0]);
    if (first >= 0x81 && first <= 0xFE && text.size() >= 2)
        return 2;
    return 1;
}

Converter& gbk_encoder()
{
    thread_local Converter converter("GBK", "UTF-8");
    return converter;
}

Converter& gbk_decoder()
{
    thread_local Converter converter("UTF-8", "GBK");
    return converter;
}

// Converts everything; each sequence the converter refuses becomes one "?", and `skip` says how
// many bytes that sequence takes.
std::string convert(Converter& converter, std::string_view in, std::size_t (*skip)(std::string_view))
{
    std::string out;
    out.reserve(in.size() + 2);
    if (!converter.valid()) {
        // No converter on this system: keep ASCII, mark the rest.
        for (char c : in)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        return out;
    }
    while (!in.empty()) {
        std::size_t used = converter.convert_some(in, out);
        in.remove_prefix(used);
        if (in.empty())
            break;
        out.push_back('?');
        in.remove_prefix(std::min(in.size(), std::max<std::size_t>(1, skip(in))));
    }
    return out;
}

std::size_t skip_utf8(std::string_view text)
{
    std::size_t length = utf8_character(text);
    return length ? length : 1;
}

std::size_t skip_gbk(std::string_view text)
{
    return gbk_character(text);
}

} // namespace

std::string to_gbk(std::string_view utf8)
{
    return convert(gbk_encoder(), utf8, skip_utf8);
}

std::string from_gbk(std::string_view gbk)
{
    return convert(gbk_decoder(), gbk, skip_gbk);
}

std::string clean_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = utf8_character(text);
        if (length == 0) {
            out.push_back('?');
            text.remove_prefix(1);
            continue;
        }
        auto first = static_cast<unsigned char>(text[0]);
        if (!(length == 1 && (first < 0x20 || first == 0x7F)))
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string cut_utf8_for_gbk(std::string_view utf8, std::size_t max_gbk_bytes)
{
    std::size_t kept = 0;
    std::size_t gbk_bytes = 0;
    while (kept < utf8.size()) {
        std::string_view rest = utf8.substr(kept);
        std::size_t length = utf8_character(rest);
        if (length == 0)
            length = 1;
        std::size_t cost = length == 1 ? 1 : to_gbk(rest.substr(0, length)).size();
        if (gbk_bytes + cost > max_gbk_bytes)
            break;
        gbk_bytes += cost;
        kept += length;
    }
    return std::string(utf8.substr(0, kept));
}

std::string_view cut_gbk(std::string_view gbk, std::size_t max_bytes)
{
    std::size_t kept = 0;
    while (kept < gbk.size()) {
        std::size_t length = gbk_character(gbk.substr(kept));
        if (kept + length > max_bytes)
            break;
        kept += length;
    }
    return gbk.substr(0, kept);
}

void copy_gbk_field(char* field, std::size_t field_size, std::string_view gbk)
{
    if (field_size == 0)
        return;
    std::string_view kept = cut_gbk(gbk, field_size - 1);
    std::memset(field, 0, field_size);
    std::memcpy(field, kept.data(), kept.size());
}

std::string_view field_text(const char* field, std::size_t field_size, bool* terminated)
{
    const void* zero = std::memchr(field, 0, field_size);
    if (terminated)
        *terminated = zero != nullptr;
    std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : field_size;
    return std::string_view(field, length);
}

} // namespace kqsrv::text
