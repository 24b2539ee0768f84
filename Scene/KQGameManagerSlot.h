#pragma once
// What the scene manager asks of the game manager, and how it gets one.
//
// The game manager (KQGameManager on GameManagerBase) is built in a library of its own; the
// scene manager creates it through the factory plugged in here, first thing in init(), and
// keeps it for the life of the process. The slot is the four things the lobby needs of it:
// the back key at the table, hiding the table when a lobby screen is shown, leaving the game
// server when the player goes back home, and starting a hand's replay from the record screen.
// With no factory plugged in the lobby runs without a game manager: the back key goes
// straight to the exit question and the other calls do nothing.

#include <functional>
#include <memory>

class datastream;

class KQGameManagerSlot {
public:
    virtual ~KQGameManagerSlot() = default;

    // True when the game manager took the key (its table is in front).
    virtual bool BackKey() = 0;
    // Hides the game table (and whatever else the game manager shows).
    virtual void HideAll() = 0;
    // Leaves any game server it is connected to.
    virtual void disconnectServer() = 0;
    // Replays one hand from its record stream.
    virtual void StartXZDDRecord(datastream& kReplay) = 0;

    using Factory = std::function<std::unique_ptr<KQGameManagerSlot>()>;
    // Replaces how the scene manager makes its game manager (null: none).
    static void setFactory(Factory kFactory);
    // A new game manager from the factory, or null without one.
    static std::unique_ptr<KQGameManagerSlot> create();
};
