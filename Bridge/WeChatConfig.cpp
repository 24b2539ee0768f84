/*
 * Reads the WeChat settings from a JSON file, checks them and hands the web-related ones to the
 * module. load only returns a filled WeChatConfig or an error; nothing takes effect until
 * apply_to_module is called.
 */
#include "Bridge/WeChatConfig.h"

#include "Bridge/HttpClientEx.h"
#include "Bridge/MissionWeiXin.h"
#include "Bridge/WebSafety.h"
#include "engine/platform/Files.h"

#include <filesystem>
#include <rapidjson/document.h>

namespace {

// A missing member and one of another type both read as "", so a number given as app_id looks the
// same as no app_id.
std::string text_member(const rapidjson::Value& object, const char* key)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return {};
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

} // namespace

engine::Result<WeChatConfig> WeChatConfig::load(const std::string& path)
{
    std::string text = TRY(engine::Files::shared().read(path));
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return engine::Error::with_message("WECHAT: " + path + " is not a JSON object");

    WeChatConfig config;
    config.app_id = text_member(document, "app_id");
    config.app_secret = text_member(document, "app_secret");
    config.oauth_base_url = text_member(document, "oauth_base_url");
    config.ca_bundle = text_member(document, "ca_bundle");
    config.identity = text_member(document, "identity");
    // The host hands them on joined with ":".
    if (config.app_id.find(':') != std::string::npos || config.app_secret.find(':') != std::string::npos)
        return engine::Error::with_message("WECHAT: app_id and app_secret of " + path + " must not contain ':'");
    // The default is filled in before the address check, so leaving the setting out is valid while
    // a malformed one is an error.
    if (config.oauth_base_url.empty())
        config.oauth_base_url = MissionWeiXin::kDefaultOAuthRoot;
    if (!web_safety::is_http_url(config.oauth_base_url))
        return engine::Error::with_message("WECHAT: oauth_base_url of " + path + " is not an http(s) address");
    // A relative bundle is taken from the configuration file's folder, not the working directory:
    // "ca.pem" in "/opt/app/wechat.json" becomes "/opt/app/ca.pem". An empty value stays empty.
    if (!config.ca_bundle.empty() && config.ca_bundle.front() != '/')
        config.ca_bundle = (std::filesystem::path(path).parent_path() / config.ca_bundle).string();
    return config;
}

// Passes on only the OAuth root and the CA bundle; app_id, app_secret and identity stay in this
// object.
void WeChatConfig::apply_to_module() const
{
    MissionWeiXin::Instance().setOAuthRoot(oauth_base_url);
    HttpClientEx::getInstance()->setCaBundlePath(ca_bundle);
}
