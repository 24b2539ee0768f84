// What of a web address may reach a log line.

#include "Bridge/WebSafety.h"

#include <gtest/gtest.h>

namespace {

TEST(WebSafety, addresses_are_logged_without_credentials_query_or_fragment)
{
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        { "https://host.example/path", "https://host.example/path" },
        { "https://host.example/path?code=secret&state=1", "https://host.example/path?..." },
        { "https://host.example/path#token", "https://host.example/path?..." },
        { "https://user:pass@host.example:8443/p?x=1", "https://host.example:8443/p?..." },
        { "http://user@host.example/x", "http://host.example/x" },
        { "http://:pass@host.example/x", "http://host.example/x" },
        { "https://a%40b:p%3Aq@host.example/", "https://host.example/" },
        { "HTTPS://u:p@HOST.example", "https://HOST.example/" },
        { "ftp://u:p@files.example/f", "ftp://files.example/f" },
        { "not an address", "(unparsable address)" },
        { "https://u:p@", "(unparsable address)" },
        { "", "(unparsable address)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(web_safety::url_for_log(c.url), c.logged) << c.url;
}

} // namespace
