/*
 * Runs the confirmation dialog and the player card from one layout, hiding both before either
 * opens. A dialog's target and two actions stay stored until the next dialog replaces them. Each
 * dialog button passes its action to closeWith, which closes the dialog first and then runs the
 * action if the target still exists.
 */
#include "Scene/PopScence.h"

#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/GameNet/ImagicDownManager.h"

#include <cstdlib>

bool PopScence::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager::Instance().addButtonCB("Button_PopAccess", this, &PopScence::Button_PopAccess);
    WidgetManager::Instance().addButtonCB("Button_PopCancel", this, &PopScence::Button_PopCancel);
    WidgetManager::Instance().addButtonCB("Button_PopIPClose", this, &PopScence::Button_PopIPClose);
    return true;
}

void PopScence::showAccessPlaneWith(const std::string& kText, engine::Ref* pTarget, Action kAccess, Action kCancel)
{
    HideAll();
    m_pTarget = pTarget;
    m_kAccess = std::move(kAccess);
    m_kCancel = std::move(kCancel);
    WidgetFun::setText(this, "AccessPlane:AccessTxt", kText);
    WidgetFun::ActionStart(this, "AccessPlane");
    WidgetFun::setVisible(this, "ACPlane1", false);
    WidgetFun::setVisible(this, "ACPlane2", true);
}

void PopScence::closeWith(const Action& kAction)
{
    // Closing comes before the action; the other way round it would close a dialog that the action
    // had just opened.
    WidgetFun::ActionEnd(this, "AccessPlane");
    // Taken before calling: the action may open the next dialog.
    engine::Ref* pTarget = m_pTarget.get();
    // kAction refers to m_kAccess or m_kCancel, which showAccessPlaneWith overwrites, so the
    // running function must be a copy.
    Action kRun = kAction;
    if (pTarget && kRun)
        kRun(pTarget);
}

void PopScence::Button_PopAccess(engine::Node*, WidgetUserInfo*)
{
    closeWith(m_kAccess);
}

void PopScence::Button_PopCancel(engine::Node*, WidgetUserInfo*)
{
    closeWith(m_kCancel);
}

void PopScence::showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP,
    const std::string& kHeadHttp, const std::string& kGPS)
{
    HideAll();
    WidgetFun::setVisible(this, "PlayerInfoPlane", true);
    WidgetFun::setText(this, "PlayerInfoPlane:PopName", kName);
    WidgetFun::setText(this, "PlayerInfoPlane:PopID", kID);
    WidgetFun::setText(this, "PlayerInfoPlane:PopIP", kIP);
    // Set even when empty, so the location of the player shown before does not stay on the card.
    WidgetFun::setText(this, "PlayerInfoPlane:PopGPS", kGPS);
    // The ID arrives as text and is passed on as a number: "1024" becomes 1024, and text that does
    // not start with a number becomes 0.
    ImagicDownManager::Instance().addDown(
        WidgetFun::getChildWidget(this, "PlayerInfoPlane:HeadImagic"), kHeadHttp, std::atoi(kID.c_str()), true);
}

void PopScence::Button_PopIPClose(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "PlayerInfoPlane", false);
}

void PopScence::HideAll()
{
    // Changes visibility only; the stored target and actions remain.
    WidgetFun::setVisible(this, "AccessPlane", false);
    WidgetFun::setVisible(this, "PlayerInfoPlane", false);
}
