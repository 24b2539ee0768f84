#pragma once
// KQSetScence: the controller of the sound settings panel. It has no layout of its own; it works
// on the panel of the screen whose button was pressed: the mahjong table (once the table sets
// itself as the root) or the home screen. The panel "GameSetPlane" holds the sliders
// "SetBarSider1" (effects) and "SetBarSider2" (music) and the progress bars "SetBar1"/"SetBar2".
//
// Volumes are stored in the persistent settings "SetBar1" (effects) and "SetBar2" (music) as
// floats 0..1 (0.7 when nothing is stored) when the panel closes.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

class KQSetScence : public engine::Node, public FvSingleton<KQSetScence> {
public:
    static constexpr const char* kEffectKey = "SetBar1";
    static constexpr const char* kMusicKey = "SetBar2";
    static constexpr float kDefaultVolume = 0.7f;

    bool init() override;
    void EnterScence() { }
    void hideAll() { }

    // The table scene's root, whose panel the table's buttons open (null: none).
    void setRootNode(engine::Node* pRoot) { m_pTableRoot = pRoot; }
    engine::Node* getRootNode() const { return m_pTableRoot.get(); }

    void Button_GameSet(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_HideSet(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void SetBarSider1(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void SetBarSider2(engine::Node* pSender, WidgetUserInfo* pUserInfo);

private:
    engine::Node* rootFor(engine::Node* pSender) const;

    engine::WeakPtr<engine::Node> m_pTableRoot;
};
