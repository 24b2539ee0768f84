#include "Bridge/WebSafety.h"

#include <cctype>

namespace web_safety {

namespace {

bool starts_with_no_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool is_http_url(std::string_view url)
{
    std::size_t host_start = 0;
    if (starts_with_no_case(url, "https://"))
        host_start = 8;
    else if (starts_with_no_case(url, "http://"))
        host_start = 7;
    else
        return false;
    if (host_start >= url.size())
        return false;
    char first = url[host_start];
    // An empty host ("http:///x", "http://?q") is no address at all.
    if (first == '/' || first == '?' || first == '#')
        return false;
    // Control characters and spaces in an address are how request smuggling starts.
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

std::string url_for_log(std::string_view url)
{
    std::size_t cut = url.find_first_of("?#");
    if (cut == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, cut)) + "?...";
}

std::string mask_secret(std::string_view value)
{
    if (value.empty())
        return {};
    if (value.size() <= 4)
        return "***";
    return std::string(value.substr(0, 4)) + "***";
}

std::string percent_encode(std::string_view value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0x0F]);
        }
    }
    return out;
}

} // namespace web_safety
