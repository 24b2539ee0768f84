#include "Bridge/WebSafety.h"

#include <cctype>
#include <curl/curl.h>
#include <memory>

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
    // libcurl's own parser, so the log sees the address as the transfer does: whatever it takes
    // for user name and password never reaches the log, however the address is spelled.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    std::string text(url);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return "(unparsable address)";
    bool had_more = false;
    for (CURLUPart part : { CURLUPART_QUERY, CURLUPART_FRAGMENT }) {
        char* value = nullptr;
        if (curl_url_get(parsed.get(), part, &value, 0) == CURLUE_OK) {
            had_more = true;
            curl_free(value);
        }
    }
    for (CURLUPart part :
        { CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT })
        curl_url_set(parsed.get(), part, nullptr, 0);
    char* shown = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_URL, &shown, 0) != CURLUE_OK)
        return "(unparsable address)";
    std::string result(shown);
    curl_free(shown);
    return had_more ? result + "?..." : result;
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
