#pragma once
// What framework code (the game manager, the game scene base) calls to go back to the lobby,
// without knowing the lobby's classes. The product's KQScenceManager implements it.
//
// Constructing the base also creates the remote-configuration service GameScriptNet, which
// registers itself as its own singleton; the base keeps it for the life of the process.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Game/GameScriptNet.h"

#include "engine/core/Ref.h"

class ScenceManagerBase : public FvSingletonBase<ScenceManagerBase> {
public:
    // From a game (or from the logon) to the lobby's home screen.
    virtual void GameBackScence() = 0;
    // From a replayed game to the game-record screen.
    virtual void GameBackRecordScene() = 0;

protected:
    ScenceManagerBase();
    virtual ~ScenceManagerBase();

private:
    engine::RefPtr<GameScriptNet> m_pScriptNet;
};
