/*
 * Drives a sign-in as the sink of its own CGPLoginMission: start resets the state and sends the
 * logon, and the mission's callbacks then move m_state to an outcome. A registration leaves the
 * state at Running, so its answer comes back through the same callbacks. Each outcome is stored
 * before its observer is called, so the observer can already read it.
 */
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include "engine/platform/Settings.h"

namespace weixin_account {

SignInSession::SignInSession(const std::string& address, int port, std::string password, FollowUp follow_up)
    : m_mission(address.c_str(), port)
    , m_password(std::move(password))
    , m_follow_up(follow_up)
{
    m_mission.setMissionSink(this);
}

SignInSession::~SignInSession()
{
    // m_mission is destroyed after the members declared below it, so it must not report to this
    // object while they go.
    m_mission.setMissionSink(nullptr);
}

void SignInSession::start(const WeChatProfile& profile)
{
    m_profile = profile;
    m_state = State::Running;
    m_refusal_code = 0;
    m_refusal_text.clear();
    m_rule.begin_sign_in();
    m_mission.loginAccount(logon_request(profile.openid, m_password));
    if (m_follow_up == FollowUp::Scene)
        text_field::write(CGlobalUserInfo::GetInstance()->GetGlobalUserData()->szHeadHttp, profile.head_url);
}

void SignInSession::onGPLoginFailure(unsigned int code, const char* text)
{
    std::string shown = text ? text : "";
    // Runs while the state is still Running, before it is decided whether this refusal ends the
    // sign-in.
    if (on_refusal)
        on_refusal(code, shown);
    // Asking the rule uses up the one registration, even if the missing user id then prevents it
    // from being sent.
    const bool register_now = m_rule.on_refusal(code) == RegistrationRule::Step::Register;
    if (register_now && m_profile.openid.empty())
        FV_ASSERT_FAILED("no WeChat user id to register"); // the refusal is the outcome
    else if (register_now) {
        if (on_register)
            on_register();
        m_mission.registerServer(register_request(m_profile.openid, m_profile.nickname, m_profile.gender, m_password));
        return;
    }
    m_refusal_code = code;
    m_refusal_text = shown;
    m_state = State::Refused;
    if (on_refused)
        on_refused(code, shown);
}

void SignInSession::onGPLoginSuccess()
{
    // Stored before the observer runs, so on_success already finds the new account name in the
    // settings.
    if (m_follow_up == FollowUp::Scene)
        engine::Settings::shared().set_string("Accounts", CGlobalUserInfo::getAccounts());
    if (on_success)
        on_success();
    if (m_follow_up != FollowUp::Scene)
        return;
    std::string nickname = short_nickname(m_profile.nickname);
    // An empty profile nickname sends no change, so it cannot blank the name on the server.
    if (!nickname.empty())
        UserInfo::Instance().modeName(nickname);
    UserInfo::Instance().modeHeadHttp(UserInfo::Instance().getHeadHttp());
}

void SignInSession::onGPLoginComplete()
{
    m_state = State::Complete;
    if (on_complete)
        on_complete();
}

void SignInSession::onGPError(int code)
{
    // A server may close the link after a refusal: the refusal is the outcome then.
    if (m_state != State::Running)
        return;
    m_error_code = code;
    m_state = State::NetworkError;
    if (on_error)
        on_error(code);
}

} // namespace weixin_account
