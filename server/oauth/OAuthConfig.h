#pragma once
// What the local OAuth stub knows: the one application it serves (the app id and secret of
// config/wechat.json) and the WeChat identities it can authorise.

#include "engine/core/Result.h"

#include <string>
#include <vector>

namespace kqsrv {

struct OAuthIdentity {
    std::string name; // how a host asks for it ("identity" in its config)
    std::string openid;
    std::string unionid;
    std::string nickname; // UTF-8
    int sex { 1 };        // WeChat's: 1 male, 2 female, 0 unknown
    std::string province;
    std::string city;
    std::string country;
};

struct OAuthStubConfig {
    std::string app_id;
    std::string app_secret;
    std::vector<OAuthIdentity> identities;
    int code_lifetime_seconds { 300 };
    int token_lifetime_seconds { 7200 };

    // Reads the "app_id", "app_secret" and "identities" members of a wechat.json file.
    static engine::Result<OAuthStubConfig> load(const std::string& path);
    const OAuthIdentity* find_by_name(const std::string& name) const;
    const OAuthIdentity* find_by_openid(const std::string& openid) const;
};

} // namespace kqsrv
