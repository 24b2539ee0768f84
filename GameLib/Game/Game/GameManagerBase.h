#pragma once
// The game manager as the rest of the module sees it: the one object that owns the game-server
// connection, reached through its singleton accessor. Only the hooks that code outside the game
// manager calls today are declared here; the game manager itself implements the rest.

#include "GameLib/Game/FV/FvSingleton.h"

class GameManagerBase : public FvSingletonBase<GameManagerBase> {
public:
    virtual ~GameManagerBase() = default;

    // Connects to the game server with this id when the server list has it. True.
    virtual bool connectGameServerByServerID(int serverId) = 0;

    // The application went to the background: nothing to do, connections and timers stay as they
    // are (the silence check deals with a connection that died meanwhile).
    virtual void applicationDidEnterBackground() {}
    // Back in the foreground: the remote configuration may have changed while away.
    virtual void applicationWillEnterForeground();

protected:
    GameManagerBase() = default;
};
