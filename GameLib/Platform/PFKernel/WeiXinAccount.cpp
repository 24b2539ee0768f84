/*
 * Builds the logon and registration records of a WeChat account, finds and caches the deployment's
 * password, and decides what a refusal leads to. Both request builders take the name from
 * account_name, so a registration creates the same name the logon asked for. deployment_password
 * joins find_logon_config and load_password and keeps the result in function statics; a failure
 * there is logged and yields an empty password.
 */
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"

#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace weixin_account {

std::string account_name(std::string_view openid)
{
    return "WeiXin" + std::string(openid);
}

std::string short_nickname(const std::string& nickname)
{
    return utility::subUTF8(nickname, 0, kNicknameCharacters);
}

CMD_GP_LogonAccounts logon_request(std::string_view openid, std::string_view password)
{
    CMD_GP_LogonAccounts request {};
    request.lead = LOGON_LEAD;
    request.tail = LOGON_TAIL;
    text_field::write(request.accounts, account_name(openid));
    text_field::write(request.password, password);
    return request;
}

CMD_GP_RegisterAccounts register_request(
    std::string_view openid, const std::string& nickname, int gender, std::string_view password)
{
    CMD_GP_RegisterAccounts request {};
    request.lead = LOGON_LEAD;
    request.tail = static_cast<std::uint8_t>(LOGON_TAIL);
    // Only the low byte travels: 258 is sent as 2, and -1 as 255.
    request.gender = static_cast<std::uint8_t>(gender & 0xFF);
    text_field::write(request.accounts, account_name(openid));
    text_field::write(request.password, password);
    text_field::write(request.nickName, short_nickname(nickname));
    return request;
}

engine::Result<std::string> load_password(const std::string& logon_json_path)
{
    std::string text = TRY(engine::Files::shared().read(logon_json_path));
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return engine::Error::with_message("LOGON: " + logon_json_path + " is not a JSON object");
    if (!document.HasMember("wechat_password") || !document["wechat_password"].IsString())
        return engine::Error::with_message("LOGON: " + logon_json_path + " has no text \"wechat_password\"");
    const rapidjson::Value& value = document["wechat_password"];
    std::string password(value.GetString(), value.GetStringLength());
    // The longest password accepted is LEN_PASSWORD - 1 bytes; a longer one is an error rather
    // than being cut silently.
    if (password.size() >= LEN_PASSWORD)
        return engine::Error::with_message(
            "LOGON: the \"wechat_password\" of " + logon_json_path + " is longer than 32 bytes");
    return password;
}

std::string find_logon_config()
{
    // A variable that is set but empty counts as unset. A path given here is not checked for
    // existence, so a wrong one shows up only when load_password fails.
    if (const char* env = std::getenv("KQMJ_LOGON_CONFIG"); env && *env)
        return env;
    return engine::Files::shared().deployment_file("logon.json");
}

const std::string& deployment_password()
{
    // Read again only when the file found changes (the program named another deployment folder).
    static std::string read_from;
    static std::string password;
    static bool read = false;
    std::string path = find_logon_config();
    if (read && path == read_from)
        return password;
    // Marked as read before loading, so a failure is logged once per path and not on every call. A
    // file corrected under the same path is therefore not noticed while the program runs.
    read = true;
    read_from = path;
    // Clears the password of the previous path, which would otherwise survive a failed load.
    // Callers holding the returned reference see the change too.
    password.clear();
    if (path.empty()) {
        engine::log_error("LOGON: no logon.json in the deployment folder: WeChat accounts sign in without a password");
        return password;
    }
    auto loaded = load_password(path);
    if (loaded.is_error())
        engine::log_error(loaded.error().message);
    else
        password = loaded.release_value();
    return password;
}

RegistrationRule::Step RegistrationRule::on_refusal(unsigned int code)
{
    bool unknown = code == LOGON_CODE_UNKNOWN_ACCOUNT || code == LOGON_CODE_UNKNOWN_ACCOUNT_ALT;
    // With unknown-account refusals only, the first returns Register and the second ShowText,
    // until begin_sign_in resets the flag. The flag records that a registration was decided on,
    // not that it succeeded.
    if (!unknown || m_registered)
        return Step::ShowText;
    m_registered = true;
    return Step::Register;
}

} // namespace weixin_account
