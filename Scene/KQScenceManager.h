#pragma once
// KQScenceManager: the lobby's screen structure. Made on the first frame under the root layer,
// it creates the game manager and every lobby screen once, as children of one root node, and
// from then on only hides and shows them. It also decides what the back key does.
//
// Screens under the root, in creation order (draw order in brackets): home (-2), logon, game
// records, server selection, news, help, settings, pop-ups, effects, notices (all 0). The game
// table goes in later at -1, so it is drawn above home and below every other screen. The
// private-room screen comes right after server selection.
//
// HideAll never touches the pop-up, effect and notice layers: a message shown before a switch
// stays visible after it. Main thread only; lives until the process ends.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"
#include "Scene/ScenceManagerBase.h"

#include "engine/core/Ref.h"
#include "engine/nodes/Forward.h"

#include <memory>
#include <string>

class KQScenceManager : public engine::Ref,
                        public TimeNode,
                        public ScenceManagerBase,
                        public IGameScenceHost,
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

    // IGameScenceHost: what the game manager asks of the lobby.
    void addGameNode(engine::Node* pNode) override;
    void HideAll(engine::Node* pNode = nullptr) override;
    void InHomeScence() override;
    void ShowTopMsg(const std::string& kText) override;
    void ShowTopMsgByScript(const std::string& kKey) override;
    void ShowNoticeMsgByScript(const std::string& kKey) override;

    void HideAllWithoutRecord(engine::Node* pNode = nullptr);
    void InLogonScence();
    void InPlayerInfoScence() { }

    void GameBackScence() override;
    void GameBackRecordScene() override;

    void BackKey();
    void Button_CB_ExitGame(engine::Node* pSender, WidgetUserInfo* pUserInfo);

    KQGameManager* getGameManager() const { return m_pGameManager.get(); }

    // Makes KQScenceManagerHook::create build this manager (the desktop host calls it once).
    static void install();

private:
    void hideScreens(bool bWithRecord);
    void showExitQuestion();

    engine::RefPtr<engine::Node> m_pRootNode;
    std::unique_ptr<KQGameManager> m_pGameManager; // after the root: it goes first
};
