#pragma once
// KQHelpScence: the rules panel ("Script/KQHelpScence.xml"), opened by "Button_wanfa" on the
// home screen and closed by "Button_HelpClose".

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"

#include "engine/nodes/Node.h"

class KQHelpScence : public engine::Node, public FvSingleton<KQHelpScence> {
public:
    static constexpr const char* kLayoutFile = "Script/KQHelpScence.xml";

    bool init() override;
    void EnterScence() { }
    void hideAll();

    void Button_wanfa(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_HelpClose(engine::Node* pSender, WidgetUserInfo* pUserInfo);
};
