#pragma once
// The game manager of this product's one game, the mahjong game (kind 310, four players).
//
// It adds to GameManagerBase what the mahjong game needs: the client-version numbers given to
// the game servers, the one table screen made at construction and entered for every game, and
// the entry into the replay of a recorded hand.
//
// What it needs from the scene manager (ScenceManagerBase, which creates it in its init() and
// implements IGameScenceHost): addGameNode() to hang the table under the root, HideAll() before
// a game or replay is shown, InHomeScence() when a replay cannot start, and the notice layer's
// top messages. It is constructible on its own (host null): tools and tests then run the whole
// connection without screens, and the texts go to the log.
//
// The table screen registers itself with KQGameTable::registerFactory(); without one, no game
// can be created and a seated player's connection is closed.

#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Game/Game/KQGameTable.h"
#include "GameLib/Platform/PFDefine/datastream.h"

class KQGameManager : public GameManagerBase, public FvSingleton<KQGameManager> {
public:
    static constexpr std::uint16_t kKindID = 310;
    static constexpr std::uint16_t kPlayers = 4;
    static constexpr std::uint32_t kGameVersion = 0x06060003;
    static constexpr const char* kGameName = "Game";
    // Handed to the table at construction: its variant (2 Hongzhong, 3 THJ, anything else the
    // default Changsha table) and its option rules. The variant is the deployment's: the int
    // script value kTableGameTypeKey when the resources set it, else Hongzhong.
    static constexpr int kTableGameType = 2;
    static constexpr const char* kTableGameTypeKey = "KQTableGameType";
    static constexpr unsigned int kOptionRule = 0x3270;
    static constexpr const char* kTableExtraFile = "GameKQMJ_EX/ChangeScence.xml";

    explicit KQGameManager(IGameScenceHost* host = nullptr);
    ~KQGameManager() override;

    // Makes the table (when one is registered) and hangs it under the scene manager's root.
    void initGame();
    // The variant the table is made for (see kTableGameType).
    static int tableGameType();
    // Hides the lobby; the table's kernel sink for kind 310, null for any other kind.
    IClientKernelSink* CreateGame(std::uint16_t wKindID) override;
    void loadGameBaseData(std::uint16_t wKindID) override;
    // Replays a recorded hand on the table; back to the home screen when that fails.
    void StartXZDDRecord(datastream kDataStream);
    void StartXZDD() { }
    void HideAll();

    // Null when no table screen is registered.
    KQGameTable* getGameTable() const { return m_pGameTable; }

private:
    KQGameTable* m_pGameTable { nullptr }; // its node carries one reference of ours
};
