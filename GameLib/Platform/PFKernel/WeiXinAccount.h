#pragma once
// The logon-server account of a WeChat player, as the logon scene signs it in: the requests it
// builds from the WeChat profile, the deployment's account password, and the rule that decides
// between registering and showing a refusal.
//
// Shared by the logon scene and the tools that sign in the same way (kqmj-probe, the load check),
// so they all send the same bytes.

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"

#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace weixin_account {

// Characters of the WeChat nickname that are registered and set as the server nickname.
inline constexpr int kNicknameCharacters = 6;

// "WeiXin" + the WeChat user id (the request records keep at most 31 bytes of it).
std::string account_name(std::string_view openid);
// The first kNicknameCharacters UTF-8 characters.
std::string short_nickname(const std::string& nickname);

// All zero but the lead, the tail, the account name and the password.
CMD_GP_LogonAccounts logon_request(std::string_view openid, std::string_view password);
// As above, plus the low 8 bits of the WeChat gender and the short nickname.
CMD_GP_RegisterAccounts register_request(
    std::string_view openid, const std::string& nickname, int gender, std::string_view password);

// The one password of every account made from a WeChat user id, a deployment setting: the
// "wechat_password" of config/logon.json, which the logon server reads too.
engine::Result<std::string> load_password(const std::string& logon_json_path);
// Where that file is looked for: $KQMJ_LOGON_CONFIG, then the deployment folder the program
// named (engine::Files::deployment_file), then "config/logon.json" on the resource search paths.
// "" when none exists.
std::string find_logon_config();
// The deployment's password, read on first use and again when the file found changes; ""
// (logged) when the file is missing or has none. Main thread only.
const std::string& deployment_password();

// What a refusal of the sign-in leads to. An unknown account (code 1 or 3) is registered, but
// only once per WeChat sign-in: a server that keeps answering "unknown" gets its text shown
// instead of an endless loop of registrations.
class RegistrationRule {
public:
    enum class Step { Register, ShowText };

    // A new WeChat sign-in starts (the WeChat profile arrived).
    void begin_sign_in() { m_registered = false; }
    Step on_refusal(unsigned int code);
    bool registered() const { return m_registered; }

private:
    bool m_registered { false };
};

} // namespace weixin_account
