#pragma once
// The WeChat deployment settings (config/wechat.json), shared by the module and the host.
//
//   app_id, app_secret   the application's WeChat identity (the host passes them on at sign-in)
//   oauth_base_url       root of the OAuth web interface ("https://host[:port]")
//   ca_bundle            CA bundle for HTTPS ("" = the system's); relative to the file's folder
//   identity             the account the local OAuth stub authorises for this client
//
// The file holds the app secret: keep it readable by its owner only.

#include "engine/core/Result.h"

#include <string>

struct WeChatConfig {
    std::string app_id;
    std::string app_secret;
    std::string oauth_base_url;
    std::string ca_bundle;
    std::string identity;

    static engine::Result<WeChatConfig> load(const std::string& path);
    // Points the module's sign-in and HTTP client at this deployment.
    void apply_to_module() const;
};
