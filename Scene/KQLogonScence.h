#pragma once
// KQLogonScence: the first screen ("Script/KQLogonScence.xml"). The player signs in with WeChat
// only: the button starts the WeChat authorisation; with the WeChat profile the screen signs in
// at the logon server with the account "WeiXin" + the WeChat user id (registering it once when
// the server does not know it) and on success hands over to the home screen. There is no
// automatic sign-in. The sign-in itself is the module's one flow (weixin_account::SignInSession).
//
// Errors: a refusal shows the server's text as a top message, a network failure the script
// text "NetError"; the button stays usable. A WeChat failure is silent. Main thread only.

#include "Bridge/MissionWeiXin.h"
#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"

#include "engine/nodes/Node.h"

#include <memory>
#include <string>

class KQLogonScence : public engine::Node, public IWeiXinMissionSink, public FvSingleton<KQLogonScence> {
public:
    static constexpr const char* kLayoutFile = "Script/KQLogonScence.xml";

    KQLogonScence();
    ~KQLogonScence() override;
    bool init() override;

    void EnterScence() { }
    void OnLogonIn();

    void Button_WeiXinLogon(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_UserXieYiCheak(engine::Node*, WidgetUserInfo*) { }

    // IWeiXinMissionSink
    void onWxLoginSuccess(WxUserInfo kWxUserInfo) override;
    void onWxLoginFail(std::string kError) override;

    weixin_account::SignInSession& getSignIn() { return *m_pSignIn; }
    const WxUserInfo& getWxUserInfo() const { return m_kWxUserInfo; }

private:
    void onSignedIn();

    std::unique_ptr<weixin_account::SignInSession> m_pSignIn;
    WxUserInfo m_kWxUserInfo;
};
