#pragma once
// KQSelectServerScence: the region choice ("SelectServerScence/xml/Scence.xml"). Each region
// button carries its region word in the user value "Qu", which becomes the script value
// "HZWeiXinSharTitleQu" (part of every share title). Choosing a region, or the close button,
// closes the panel.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"

#include "engine/nodes/Node.h"

class KQSelectServerScence : public engine::Node, public FvSingleton<KQSelectServerScence> {
public:
    static constexpr const char* kLayoutFile = "SelectServerScence/xml/Scence.xml";

    bool init() override;
    void EnterScence() { }
    void hideAll();

    void Button_ShowSelectServer(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_SelectServer(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_SelectServerClose(engine::Node* pSender, WidgetUserInfo* pUserInfo);
};
