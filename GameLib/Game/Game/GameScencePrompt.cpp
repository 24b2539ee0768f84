/*
 * Forwards each request of the game scenes to one installed prompt object, or writes it to the log
 * when there is none. The free functions share a single pointer, so install() has to run before a
 * request can reach the screen.
 */
#include "GameLib/Game/Game/GameScencePrompt.h"

#include "GameLib/Game/Script/UtilityLog.h"

namespace {

// Not owned: the installed object must outlive its use here or be replaced through install().
IGameScencePrompt* s_pPrompt = nullptr;

} // namespace

// Default for a prompt without a pop-up; the address, head image and location are left out of the
// log line.
void IGameScencePrompt::showIPInfo(
    const std::string& kName, const std::string& kID, const std::string&, const std::string&, const std::string&)
{
    utility::log("player pop-up: %s %s (no pop-up layer)", kName.c_str(), kID.c_str());
}

namespace GameScencePrompt {

void install(IGameScencePrompt* pPrompt)
{
    // Replaces the earlier prompt without deleting it; null brings back the log fallback.
    s_pPrompt = pPrompt;
}

IGameScencePrompt* installed()
{
    return s_pPrompt;
}

void ShowTopMsg(const std::string& kText)
{
    if (s_pPrompt)
        s_pPrompt->ShowTopMsg(kText);
    else
        utility::log("top message: %s", kText.c_str());
}

void ShowTopMsgByScript(const std::string& kKey)
{
    if (s_pPrompt)
        s_pPrompt->ShowTopMsgByScript(kKey);
    else
        utility::log("top message: script %s", kKey.c_str());
}

void showExitQuestion(GameBase* pGame, const std::string& kText)
{
    // Without a prompt nobody can confirm, so pGame is left untouched and the game goes on.
    if (s_pPrompt)
        s_pPrompt->showExitQuestion(pGame, kText);
    else
        utility::log("question: %s", kText.c_str());
}

void showDismissQuestion(KQPrivateScenceBase* pScence, const std::string& kText)
{
    if (s_pPrompt)
        s_pPrompt->showDismissQuestion(pScence, kText);
    else
        utility::log("question: %s", kText.c_str());
}

void GameBackScence()
{
    if (s_pPrompt)
        s_pPrompt->GameBackScence();
    else
        utility::log("back to the lobby: no lobby");
}

void GameBackRecordScence()
{
    if (s_pPrompt)
        s_pPrompt->GameBackRecordScence();
    else
        utility::log("back to the records: no lobby");
}

void showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP, const std::string& kHeadHttp,
    const std::string& kGPS)
{
    if (s_pPrompt)
        s_pPrompt->showIPInfo(kName, kID, kIP, kHeadHttp, kGPS);
    else
        utility::log("player pop-up: %s %s (no lobby)", kName.c_str(), kID.c_str());
}

} // namespace GameScencePrompt
