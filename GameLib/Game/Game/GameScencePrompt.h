#pragma once
// What the game scene and the private-room scene need of the lobby, without depending on the
// lobby's screen classes: a top message, the confirmation dialog of leaving a game or dismissing
// a room, and the way back to the lobby (the scene manager's ScenceManagerBase::GameBackScence).
//
// The scene manager installs the lobby's implementation once (not owned; it lives for the
// process). Without one (tools, tests without screens) each text goes to the log and a
// confirmation is never given; nothing goes back to a lobby that is not there.

#include <string>

class GameBase;
class KQPrivateScenceBase;

class IGameScencePrompt {
public:
    virtual ~IGameScencePrompt() = default;

    // A UTF-8 text as a top message.
    virtual void ShowTopMsg(const std::string& kText) = 0;
    // The script text with that key as a top message.
    virtual void ShowTopMsgByScript(const std::string& kKey) = 0;
    // The dialog with kText; confirming calls pGame->Button_CB_OnExit.
    virtual void showExitQuestion(GameBase* pGame, const std::string& kText) = 0;
    // The dialog with kText; confirming calls pScence->Button_SureeDismissPrivate.
    virtual void showDismissQuestion(KQPrivateScenceBase* pScence, const std::string& kText) = 0;
    // From the game back to the lobby's home screen.
    virtual void GameBackScence() = 0;
    // From a replayed game back to the game-record screen.
    virtual void GameBackRecordScence() = 0;
    // The lobby's player pop-up: nickname, the ID as shown, IP, location and the head image
    // downloaded from its address. Without a pop-up layer the request is only logged.
    virtual void showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP,
        const std::string& kHeadHttp, const std::string& kGPS);
};

namespace GameScencePrompt {

void install(IGameScencePrompt* pPrompt);
IGameScencePrompt* installed();

void ShowTopMsg(const std::string& kText);
void ShowTopMsgByScript(const std::string& kKey);
void showExitQuestion(GameBase* pGame, const std::string& kText);
void showDismissQuestion(KQPrivateScenceBase* pScence, const std::string& kText);
void GameBackScence();
void GameBackRecordScence();
void showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP, const std::string& kHeadHttp,
    const std::string& kGPS);

} // namespace GameScencePrompt
