#pragma once
// KQScenceManager: the lobby's screen structure. Made on the first frame under the root layer,
// it creates the game manager and every lobby screen once, as children of one root node, and
// from then on only hides and shows them. It also decides what the back key does.
//
// Screens under the root, in creation order (draw order in brackets): home (-2), logon, game
// records, server selection, news, help, settings, pop-ups, effects, notices (all 0). The game
// table goes in later at -1, so it is drawn above home and below every other screen. The
// private-room screen joins the list (after server selection) when it is built.
//
// HideAll never touches the pop-up, effect and notice layers: a message shown before a switch
// stays visible after it. Main thread only; lives until the process ends.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "Scene/KQGameManagerSlot.h"
#include "Scene/ScenceManagerBase.h"

#include "engine/core/Ref.h"
#include "engine/nodes/Forward.h"

#include <memory>

class KQScenceManager : public engine::Ref,
                        public TimeNode,
                        public ScenceManagerBase,
                        public FvSingleton<KQScenceManager> {
public:
    static constexpr int kHomeOrder = -2;
    static constexpr int kGameOrder = -1;

    // Creates the root under pParent (stretched to the window), then init(). A null parent is
    // our bug: it is reported and the manager has no root.
    explicit KQScenceManager(engine::Node* pParent);
    ~KQScenceManager() override;

    // The game manager, the screens, then the logon screen.
    void init();

    engine::Node* getRootNode() const { return m_pRootNode.get(); }
    void addGameNode(engine::Node* pNode);

    void HideAll(engine::Node* pNode = nullptr);
    void HideAllWithoutRecord(engine::Node* pNode = nullptr);
    void InLogonScence();
    void InHomeScence();
    void InPlayerInfoScence() { }

    void GameBackScence() override;
    void GameBackRecordScene() override;

    void BackKey();
    void Button_CB_ExitGame(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    // The game manager the factory made, or null when none is plugged in.
    KQGameManagerSlot* getGameManager() const { return m_pGameManager.get(); }

    // Makes KQScenceManagerHook::create build this manager (the desktop host calls it once).
    static void install();

private:
    void hideScreens(bool bWithRecord);
    void showExitQuestion();

    engine::RefPtr<engine::Node> m_pRootNode;
    std::unique_ptr<KQGameManagerSlot> m_pGameManager;
};
