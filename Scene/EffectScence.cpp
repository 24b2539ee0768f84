/*
 * Builds the effect layer from its layout file, then adds one more effect widget under itself per
 * request.
 */
#include "Scene/EffectScence.h"

#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

bool EffectScence::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);
    return true;
}

void EffectScence::ShowGoldEffect()
{
    WidgetManager::Instance().createWidget("GoldEffect", this);
}
