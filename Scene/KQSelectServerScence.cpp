/*
 * Builds the region panel from its layout and binds its three buttons by name to this object.
 * Opening only makes the panel visible. Picking a region stores its word as a script value and
 * then closes the panel, while the close button leaves the stored value as it was.
 */
#include "Scene/KQSelectServerScence.h"

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

bool KQSelectServerScence::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager::Instance().addButtonCB(
        "Button_ShowSelectServer", this, &KQSelectServerScence::Button_ShowSelectServer);
    WidgetManager::Instance().addButtonCB("Button_SelectServer", this, &KQSelectServerScence::Button_SelectServer);
    WidgetManager::Instance().addButtonCB(
        "Button_SelectServerClose", this, &KQSelectServerScence::Button_SelectServerClose);
    return true;
}

void KQSelectServerScence::Button_ShowSelectServer(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "SelectServerPlane", true);
}

void KQSelectServerScence::Button_SelectServer(engine::Node*, WidgetUserInfo* pUserInfo)
{
    // One handler serves every region button; the pressed button's own user data tells the regions
    // apart.
    std::string kRegion = WidgetFun::getUserInfoValue(pUserInfo, "Qu");
    ScriptDataManager::getInterface()->setValue<std::string>("HZWeiXinSharTitleQu", kRegion);
    hideAll();
}

void KQSelectServerScence::Button_SelectServerClose(engine::Node*, WidgetUserInfo*)
{
    hideAll();
}

void KQSelectServerScence::hideAll()
{
    WidgetFun::setVisible(this, "SelectServerPlane", false);
}
