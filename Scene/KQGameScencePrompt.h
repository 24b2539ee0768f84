#pragma once
// The lobby's notice and pop-up layers as the game scene and the private-room screen see them
// (GameScencePrompt). The scene manager installs the one instance.

#include "GameLib/Game/Game/GameScencePrompt.h"

class KQGameScencePrompt : public IGameScencePrompt {
public:
    static KQGameScencePrompt& shared();

    void ShowTopMsg(const std::string& kText) override;
    void ShowTopMsgByScript(const std::string& kKey) override;
    void showExitQuestion(GameBase* pGame, const std::string& kText) override;
    void showDismissQuestion(KQPrivateScenceBase* pScence, const std::string& kText) override;
    // Through ScenceManagerBase, as framework code returns to the lobby.
    void GameBackScence() override;
    void GameBackRecordScence() override;
    void showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP,
        const std::string& kHeadHttp, const std::string& kGPS) override;
};
