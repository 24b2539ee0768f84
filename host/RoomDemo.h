#pragma once
// The desktop player's room, driven as a player's finger would: signed in through the logon
// screen (SignInDemo), the home screen's create entry and the create panel's button pressed,
// then the table followed hand by hand. Offers are passed, trustee is cancelled, and every turn
// of the local seat is announced with the card it drew, so that a real pointer (a person, or a
// test's X click) can play it; each of its discards is told as the table shows it.
//
// With `own_discards` above 0 the demonstration plays those turns itself (a tap on the drawn
// card, a second tap on the raised card) and stops with 0 once that many discards are on the
// table; a hand won before then is followed by the room's next one. It ends with 1 when no
// table shows within `patience`, or the sign-in fails.
//
// Transcript lines (prefixed "kqmj-host: "):
//   table: room 123456
//   table: your turn: 14 cards, drew 0x15
//   table: you discarded 0x15
//   table: hand over

#include "host/SignInDemo.h"

#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <numeric>
#include <optional>

namespace host {

class RoomDemo {
public:
    // The local seat's discards of this hand as the table shows them: those on its own row, and
    // those another seat claimed, which leave the row for the claimer's group (a chi, peng or
    // gang on a discard names the seat that provided it).
    struct OwnDiscards {
        std::size_t on_row = 0;
        std::array<std::size_t, KQMJ::GAME_PLAYER> claimed {}; // by the claiming chair
        std::size_t total() const { return std::accumulate(claimed.begin(), claimed.end(), on_row); }
    };

    RoomDemo(std::FILE* out, int own_discards, std::chrono::seconds patience = std::chrono::seconds(60));

    // After each frame: the exit status once the demonstration is over.
    std::optional<int> after_frame();

private:
    enum class Step { SigningIn, OpenCreatePanel, Create, WaitForTable, Playing, Settling };

    std::optional<int> play();
    void answer_prompts();
    bool local_turn() const;

    std::FILE* m_out;
    int m_own_discards;
    std::chrono::seconds m_patience;
    std::chrono::steady_clock::time_point m_started { std::chrono::steady_clock::now() };
    SignInDemo m_sign_in;
    Step m_step { Step::SigningIn };
    bool m_room_told { false };
    // The local seat's discards when last looked at: a claim moves one off the row but not out
    // of the count, so only a new hand brings the count back to none.
    OwnDiscards m_discards_seen;
    int m_discards_played { 0 }; // own discards of this run
    bool m_turn_told { false }; // this turn was announced; it ends with the turn's discard
    bool m_sent { false }; // the drawn card of this turn was played, its discard not yet shown
    int m_frames_since_sent { 0 };
    bool m_hand_over_told { false };
    int m_frames_on_settlement { 0 }; // since this hand's settlement showed
    // Frames left to show the last discard before stopping.
    int m_settle_frames { 0 };
};

} // namespace host
