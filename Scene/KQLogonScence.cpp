/*
 * Carries the sign-in from the button press to the change of scene. The press starts the WeChat
 * authorisation, the returned profile is stored and handed to the sign-in session, and the
 * session's callbacks end in a top message or in the scene manager's return call. init registers
 * the screen as the WeChat mission's sink and the destructor takes that back.
 */
#include "Scene/KQLogonScence.h"

#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "Scene/NoticeMsg.h"
#include "Scene/ScenceManagerBase.h"

namespace {

void showTopMsg(const std::string& kText)
{
    if (NoticeMsg* pNotice = NoticeMsg::pInstance())
        pNotice->ShowTopMsg(kText);
}

} // namespace

KQLogonScence::KQLogonScence()
    : m_pSignIn(std::make_unique<weixin_account::SignInSession>(ScriptData<std::string>("address").Value(),
        ScriptData<int>("Port").Value(), weixin_account::deployment_password(),
        weixin_account::SignInSession::FollowUp::Scene))
{
    m_pSignIn->on_refused = [](unsigned int, const std::string& kText) { showTopMsg(kText); };
    m_pSignIn->on_error = [](int) { showTopMsg(ScriptData<std::string>("NetError").Value()); };
    // The callback captures this; the session that holds it is owned by the screen and goes with
    // it.
    m_pSignIn->on_success = [this] { onSignedIn(); };
}

KQLogonScence::~KQLogonScence()
{
    // Clears the sink only while it is still this screen, so a listener registered later keeps its
    // place.
    if (MissionWeiXin* pWeiXin = MissionWeiXin::pInstance(); pWeiXin && pWeiXin->getMissionSink() == this)
        pWeiXin->setMissionSink(nullptr);
}

bool KQLogonScence::init()
{
    if (!Node::init())
        return false;
    // Must come before setChecked below, which looks its widget up by name under this node.
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager::Instance().addButtonCB("Button_WeiXinLogon", this, &KQLogonScence::Button_WeiXinLogon);
    WidgetManager::Instance().addButtonCB("Button_UserXieYiCheak", this, &KQLogonScence::Button_UserXieYiCheak);
    WidgetFun::setChecked(this, "Button_UserXieYiCheak", true);
    MissionWeiXin::Instance().setMissionSink(this);
    return true;
}

void KQLogonScence::Button_WeiXinLogon(engine::Node*, WidgetUserInfo*)
{
    MissionWeiXin::Instance().logonWeiXin();
}

void KQLogonScence::onWxLoginSuccess(WxUserInfo kWxUserInfo)
{
    // Stored first, because OnLogonIn takes the account data from this member and has no
    // parameter.
    m_kWxUserInfo = std::move(kWxUserInfo);
    OnLogonIn();
}

void KQLogonScence::onWxLoginFail(std::string)
{
    // Silent: the player may press the button again.
}

void KQLogonScence::OnLogonIn()
{
    m_pSignIn->start({ m_kWxUserInfo.openid, m_kWxUserInfo.nickname, m_kWxUserInfo.headimgurl, m_kWxUserInfo.sex });
}

void KQLogonScence::onSignedIn()
{
    if (ScenceManagerBase* pManager = ScenceManagerBase::pInstanceBase())
        pManager->GameBackScence();
}
