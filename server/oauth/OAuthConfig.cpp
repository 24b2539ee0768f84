/*
 * Loads the stub's settings from a JSON file and looks up identities in them. load() reads the
 * whole file, parses it, demands the application's id and secret, takes lifetimes where given, and
 * then checks the identities one by one. The two finders search the resulting list and hand out
 * pointers into it.
 */
#include "server/oauth/OAuthConfig.h"

#include <fstream>
#include <rapidjson/document.h>
#include <sstream>

namespace kqsrv {

namespace {

// A missing member and one that is not a string both come back empty, so callers test for empty
// alone.
std::string text_member(const rapidjson::Value& object, const char* key)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return {};
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// The fallback also covers values of the wrong type, such as "300" in quotes or 2.5.
int int_member(const rapidjson::Value& object, const char* key, int fallback)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsInt())
        return fallback;
    return member->value.GetInt();
}

// Open ids appear in head-image paths: keep them to characters that need no escaping.
bool is_plain_id(const std::string& id)
{
    // The limit of 64 matches the head-image route in OAuthServer, which would not match a longer
    // id.
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

engine::Result<OAuthStubConfig> OAuthStubConfig::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return engine::Error::from_errno("OAUTH: cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();

    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return engine::Error::with_message("OAUTH: " + path + " is not a JSON object");

    OAuthStubConfig config;
    config.app_id = text_member(document, "app_id");
    config.app_secret = text_member(document, "app_secret");
    if (config.app_id.empty() || config.app_secret.empty())
        return engine::Error::with_message("OAUTH: " + path + " needs app_id and app_secret");
    // The struct's own defaults serve as fallbacks: without these members the lifetimes stay at
    // 300 and 7200 seconds.
    config.code_lifetime_seconds = int_member(document, "code_lifetime_seconds", config.code_lifetime_seconds);
    config.token_lifetime_seconds = int_member(document, "token_lifetime_seconds", config.token_lifetime_seconds);

    const rapidjson::Value& root = document;
    auto identities = root.FindMember("identities");
    if (identities != root.MemberEnd() && identities->value.IsArray()) {
        for (const auto& item : identities->value.GetArray()) {
            // Entries that are not objects are passed over, whereas an object with a bad name or
            // openid fails the whole load.
            if (!item.IsObject())
                continue;
            OAuthIdentity identity;
            identity.name = text_member(item, "name");
            identity.openid = text_member(item, "openid");
            identity.unionid = text_member(item, "unionid");
            identity.nickname = text_member(item, "nickname");
            identity.sex = int_member(item, "sex", 1);
            identity.province = text_member(item, "province");
            identity.city = text_member(item, "city");
            identity.country = text_member(item, "country");
            if (identity.name.empty() || !is_plain_id(identity.openid))
                return engine::Error::with_message("OAUTH: an identity of " + path +
                                                   " needs a name and an openid of letters, digits, '_' or '-'");
            config.identities.push_back(std::move(identity));
        }
    }
    // Reached with an empty list when the member is missing, is not an array, or holds no objects.
    if (config.identities.empty())
        return engine::Error::with_message("OAUTH: " + path + " lists no identities");
    return config;
}

// The first match wins, as load() does not refuse duplicate names. The pointer leads into
// identities and holds only while that vector is left unchanged and alive.
const OAuthIdentity* OAuthStubConfig::find_by_name(const std::string& name) const
{
    for (const auto& identity : identities) {
        if (identity.name == name)
            return &identity;
    }
    return nullptr;
}

const OAuthIdentity* OAuthStubConfig::find_by_openid(const std::string& openid) const
{
    for (const auto& identity : identities) {
        if (identity.openid == openid)
            return &identity;
    }
    return nullptr;
}

} // namespace kqsrv
