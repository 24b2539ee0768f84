#pragma once
// Rules every web address and logged value of the bridge goes through.
//
// Only http and https leave the module (downloads, requests, web views). Log lines never carry a
// secret (tokens, codes, open ids, the app secret) or a request's query: secrets are masked to
// their first 4 characters and "***", addresses are logged without their query.

#include <string>
#include <string_view>

namespace web_safety {

// True for "http://..." and "https://..." (scheme compared without case) with a host part.
bool is_http_url(std::string_view url);

// The address without user name, password, query and fragment, as libcurl parses it
// ("https://u:p@host/path?a=b" -> "https://host/path?..."); "(unparsable address)" when libcurl
// cannot parse it.
std::string url_for_log(std::string_view url);

// "abcdef..." -> "abcd***"; values of 4 characters or fewer become "***"; "" stays "".
std::string mask_secret(std::string_view value);

// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string percent_encode(std::string_view value);

} // namespace web_safety
