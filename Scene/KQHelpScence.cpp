/*
 * Builds the rules layer from its layout, then ties two named buttons to handlers that switch the
 * visibility of "WanFaNode".
 */
#include "Scene/KQHelpScence.h"

#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

bool KQHelpScence::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    WidgetManager::Instance().addButtonCB("Button_wanfa", this, &KQHelpScence::Button_wanfa);
    WidgetManager::Instance().addButtonCB("Button_HelpClose", this, &KQHelpScence::Button_HelpClose);
    return true;
}

void KQHelpScence::Button_wanfa(engine::Node*, WidgetUserInfo*)
{
    WidgetFun::setVisible(this, "WanFaNode", true);
}

void KQHelpScence::Button_HelpClose(engine::Node*, WidgetUserInfo*)
{
    hideAll();
}

void KQHelpScence::hideAll()
{
    // Hides just the inner node; the layer's own visibility is untouched, so Button_wanfa has
    // nothing else to restore.
    WidgetFun::setVisible(this, "WanFaNode", false);
}
