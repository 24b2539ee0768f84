/*
 * Converts text between GBK and UTF-8 through iconv and cuts UTF-8 text into characters. Both
 * directions share one wrapper class, held once per thread, so conversion state is never shared
 * between threads. subUTF8 counts in the characters that parseUTF8 yields while utf8_len counts
 * bytes, so the two must not be mixed as positions.
 */
#include "GameLib/Game/Script/UtilityText.h"

#include "GameLib/Game/Script/UtilityParse.h"

#include <cerrno>
#include <iconv.h>

namespace utility {

namespace {

// One converter per direction and thread, opened on first use: opening one costs far more
// than converting a nickname.
class Converter {
public:
    Converter(const char* to, const char* from) : m_descriptor(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_descriptor != invalid())
            iconv_close(m_descriptor);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when the text cannot be converted.
    bool convert(const std::string& text, std::string& out)
    {
        if (m_descriptor == invalid())
            return false;
        // The converter is reused, so a text that failed halfway must not pass its state on to the
        // next one.
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        // Four bytes per input byte exceed what either direction needs: a two-byte GBK character
        // becomes three UTF-8 bytes and has eight reserved.
        out.assign(4 * text.size() + 2, '\0');
        // iconv never writes through the input pointer; its signature is just not const.
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        char* out_next = out.data();
        std::size_t out_left = out.size();
        // An invalid or incomplete sequence ends here. `out` then still holds the padded buffer,
        // so callers must drop it.
        if (iconv(m_descriptor, &in, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
            return false;
        // The call without input writes out what the converter still holds, so it comes before the
        // size is taken.
        if (iconv(m_descriptor, nullptr, nullptr, &out_next, &out_left) == static_cast<std::size_t>(-1))
            return false;
        out.resize(out.size() - out_left);
        return true;
    }

private:
    // iconv_open reports failure as -1, not as null.
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t m_descriptor;
};

// Never returns 0, which parseUTF8 needs for its loop to advance.
std::size_t characterLength(unsigned char first)
{
    if (first < 0x80)
        return 1;
    if (first >= 0xC0 && first <= 0xDF)
        return 2;
    if (first >= 0xE0 && first <= 0xEF)
        return 3;
    if (first >= 0xF0 && first <= 0xF7)
        return 4;
    if (first >= 0xF8 && first <= 0xFB)
        return 5;
    if (first >= 0xFC && first <= 0xFD)
        return 6;
    return 1;
}

} // namespace

std::string a_u8(const std::string& text)
{
    if (text.empty())
        return {};
    thread_local Converter converter("UTF-8", "GBK");
    std::string out;
    return converter.convert(text, out) ? out : std::string();
}

std::string u8_a(const std::string& text)
{
    if (text.empty())
        return {};
    thread_local Converter converter("GBK", "UTF-8");
    std::string out;
    return converter.convert(text, out) ? out : std::string("Error");
}

std::vector<std::string> parseUTF8(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = characterLength(static_cast<unsigned char>(text[at]));
        characters.push_back(text.substr(at, length)); // substr keeps what is left of a cut one
        at += length;
    }
    return characters;
}

std::string subUTF8(const std::string& text, int from, int to)
{
    if (to < from)
        return {};
    std::vector<std::string> characters = parseUTF8(text);
    // Compared as signed numbers: unsigned, a negative `to` would look huge and return the whole
    // text instead of "".
    if (static_cast<long long>(characters.size()) < to)
        return text;
    std::string result;
    for (int i = from < 0 ? 0 : from; i < to; ++i)
        result += characters[static_cast<std::size_t>(i)];
    return result;
}

int utf8_len(const std::string& text)
{
    return static_cast<int>(text.size());
}

bool isNumAZ(const std::string& text)
{
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!digit && !letter)
            return false;
    }
    return true;
}

std::string stringReplaceEnter(const std::string& text, const std::string& replacement)
{
    std::string result = text;
    StringReplace(result, "\n", replacement);
    return result;
}

} // namespace utility
