#pragma once
// The game manager as the platform services see it: the one object that owns the game-server
// connection, reached through its singleton accessor. Only the hooks that code outside the game
// manager calls today are declared here; the game manager itself implements them.

#include "GameLib/Game/FV/FvSingleton.h"

class GameManagerBase : public FvSingletonBase<GameManagerBase> {
public:
    virtual ~GameManagerBase() = default;

    // Connects to the game server with this id when the server list has it. True.
    virtual bool connectGameServerByServerID(int serverId) = 0;

protected:
    GameManagerBase() = default;
};
