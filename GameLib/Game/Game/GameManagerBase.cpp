#include "GameLib/Game/Game/GameManagerBase.h"

#include "GameLib/Game/Game/GameScriptNet.h"
#include "GameLib/Game/Script/UtilityLog.h"

void GameManagerBase::applicationWillEnterForeground()
{
    utility::log("GameManagerBase::applicationWillEnterForeground");
    if (GameScriptNet* config = GameScriptNet::pInstanceBase())
        config->OnGetConfig();
}
