/*
 * Fetches the remote configuration after each login, stores it as script values and opens the
 * download page when the versions differ. The path runs from LogonSucess() through the notice
 * result to applyConfig() and then OnGetConfig(), which can also be called alone to repeat the
 * check on stored values.
 */
#include "GameLib/Game/Game/GameScriptNet.h"

#include "Bridge/JniFun.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Script/UtilityText.h"

GameScriptNet::GameScriptNet()
    : m_kPublicNotice(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
{
    m_kPublicNotice.setMissionSink(this);
    UserInfo::Instance().addLoginSucessCB(this, &GameScriptNet::LogonSucess);
}

GameScriptNet::~GameScriptNet()
{
    // Detached first, so the mission cannot report to this object while it is being destroyed.
    m_kPublicNotice.setMissionSink(nullptr);
}

void GameScriptNet::LogonSucess()
{
    m_kPublicNotice.PublicNotice(kConfigKey);
}

void GameScriptNet::onGPPublicNoticeResult(std::string key, int code, const char* text)
{
    // Results for other keys and failed requests leave the stored values as they are.
    if (key != kConfigKey || code != 0)
        return;
    applyConfig(utility::a_u8(text ? text : ""));
    OnGetConfig();
}

void GameScriptNet::applyConfig(const std::string& utf8)
{
    ScriptDataManager* values = ScriptDataManager::getInterface();
    for (const std::string& entry : utility::split(utf8, "&")) {
        std::vector<std::string> parts = utility::split(entry, "=");
        // Only entries with exactly one name and one value are taken: "a=1&b=2" sets two values,
        // while "a=1=2" gives three parts and is skipped.
        if (parts.size() != 2)
            continue;
        values->setValue<std::string>(parts[0], parts[1]);
    }
}

void GameScriptNet::OnGetConfig()
{
    std::string serverVersion = utility::getScriptString("ServerVersion", false);
    std::string clientVersion = utility::getScriptString("ClientVersion", false);
    // Without a server version there is nothing to compare. Otherwise any difference counts,
    // whichever version is the higher.
    if (serverVersion.empty() || serverVersion == clientVersion)
        return;
    utility::log("GameScriptNet::OnGetConfig version %s of %s", serverVersion.c_str(), clientVersion.c_str());
    JniFun::showWebView(utility::getScriptString("DownUrl", false));
}
