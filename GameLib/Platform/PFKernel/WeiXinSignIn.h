#pragma once
// The one sign-in flow of a WeChat player at the logon server, used by the logon scene, the probe
// tool and the tests alike: the account logon; on a refusal with code 1 or 3 one registration on
// the same link (never a second one for the same sign-in); then the user data, the server list and
// the finish. With the scene's follow-up a success also stores "Accounts" and, after the
// on_success observer (where the logon scene shows the home screen), sends the nickname and the
// head-image address changes through UserInfo.
//
// Main thread; the outcome arrives while the frame loop pumps the sockets.

#include "GameLib/Platform/PFKernel/CGPLoginMission.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"

#include <functional>
#include <string>

namespace weixin_account {

struct WeChatProfile {
    std::string openid;
    std::string nickname; // UTF-8
    std::string head_url;
    int gender { 0 };
};

class SignInSession final : public IGPLoginMissionSink {
public:
    enum class State { Idle, Running, Complete, Refused, NetworkError };
    enum class FollowUp { Scene, None };

    SignInSession(const std::string& address, int port, std::string password, FollowUp follow_up);
    ~SignInSession() override;
    SignInSession(const SignInSession&) = delete;
    SignInSession& operator=(const SignInSession&) = delete;

    void start(const WeChatProfile& profile);

    State state() const { return m_state; }
    bool finished() const { return m_state != State::Idle && m_state != State::Running; }
    bool registered() const { return m_rule.registered(); }
    unsigned int refusal_code() const { return m_refusal_code; }
    const std::string& refusal_text() const { return m_refusal_text; }
    int error_code() const { return m_error_code; }
    CGPLoginMission& mission() { return m_mission; }

    // Observers, each optional: every refusal (also the one that leads to registration), the
    // refusal that ends the sign-in, the registration being sent, the logon success (the user
    // data is filled), the completion, a connection error.
    std::function<void(unsigned int code, const std::string& text)> on_refusal;
    std::function<void(unsigned int code, const std::string& text)> on_refused;
    std::function<void()> on_register;
    std::function<void()> on_success;
    std::function<void()> on_complete;
    std::function<void(int code)> on_error;

    // IGPLoginMissionSink
    void onGPLoginSuccess() override;
    void onGPLoginComplete() override;
    void onGPLoginFailure(unsigned int code, const char* text) override;
    void onGPError(int code) override;

private:
    CGPLoginMission m_mission;
    RegistrationRule m_rule;
    WeChatProfile m_profile;
    std::string m_password;
    FollowUp m_follow_up;
    State m_state { State::Idle };
    unsigned int m_refusal_code { 0 };
    std::string m_refusal_text;
    int m_error_code { 0 };
};

} // namespace weixin_account
