#pragma once
// What the game manager needs of the mahjong table screen, and how the table screen registers
// itself: the table's own file calls KQGameTable::registerFactory() from a static initialiser,
// and the game manager makes the one table at construction. With no table registered the game
// manager runs without one (a game then cannot be created, and the connection is closed).
//
// Ownership: the factory returns a table whose node carries one reference for the game manager,
// which releases it when it is destroyed; the scene manager's root retains the node too.

#include "GameLib/Platform/PFDefine/datastream.h"

#include <functional>

class IClientKernelSink;
namespace engine {
class Node;
}

class KQGameTable {
public:
    // gameType 2, option rule mask (meanings belong to the table).
    using Factory = std::function<KQGameTable*(int gameType, unsigned int optionRule)>;

    virtual ~KQGameTable() = default;

    static void registerFactory(Factory factory);
    static const Factory& factory();

    // The node hung under the scene manager's root.
    virtual engine::Node* getTableNode() = 0;
    // The table as the server item's kernel sink.
    virtual IClientKernelSink* getKernelSink() = 0;
    virtual void EnterScence() = 0;
    virtual void HideAll() = 0;
    // Replays one recorded hand; false when the record cannot be replayed.
    virtual bool StartRecord(datastream kRecord) = 0;
};
