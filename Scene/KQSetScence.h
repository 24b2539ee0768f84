#pragma once
// KQSetScence: the controller of the sound settings panel. It has no layout of its own; it works
// on the panel of the screen whose button was pressed (the mahjong table, or the home screen):
// the one under the scene manager's root that holds the button. The panel "GameSetPlane" holds
// the sliders "SetBarSider1" (effects) and "SetBarSider2" (music) and the progress bars
// "SetBar1"/"SetBar2".
//
// Volumes are stored in the persistent settings "SetBar1" (effects) and "SetBar2" (music) as
// floats 0..1 (0.7 when nothing is stored) when the panel closes.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"

#include "engine/nodes/Node.h"

class KQSetScence : public engine::Node, public FvSingleton<KQSetScence> {
public:
    static constexpr const char* kEffectKey = "SetBar1";
    static constexpr const char* kMusicKey = "SetBar2";
    static constexpr float kDefaultVolume = 0.7f;

    bool init() override;
    void EnterScence() { }
    void hideAll() { }

    // The screen holding pSender: its ancestor right below the scene manager's root (the
    // topmost ancestor when it is not under that root).
    static engine::Node* getRootNode(engine::Node* pSender);

    void Button_GameSet(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_HideSet(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void SetBarSider1(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void SetBarSider2(engine::Node* pSender, WidgetUserInfo* pUserInfo);
};
