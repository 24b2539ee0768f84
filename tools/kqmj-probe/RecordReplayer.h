#pragma once
// A signed-in player's look back at one hand, through the lobby's own screens: the home screen's
// records entry, the room in the record list (by its number, or the first), the hand in the
// room's detail (by its place, 1 = the first), the hand's replay button; then the table replays
// the hand on its own seats at the fastest step the replay controls allow, and at its end the
// player leaves the replay back to the records.
//
// Every step the table plays is printed as a TableEvent line in the shape the play command prints
// (deal, draw, discard, operate, win, then hand-end with the record's scores), once the table
// shows it: a discard or draw the seat view does not show, or a dealt hand that differs from the
// record, ends the run with 1 and the reason. The record's own numbers frame the replay: a "room"
// event with the room number and its hands, and "replay-end" with the steps played.
//
// Driven by after_frame() after every frame of a module started as the desktop host starts it
// (the lobby's scene manager, the desktop bridge signing in through the OAuth stub).

#include "host/SignInDemo.h"
#include "tools/kqmj-probe/TableEvent.h"

#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class KQMJGameScence;
class KQMJPlayer;

namespace kqprobe {

class RecordReplayer {
public:
    struct Choice {
        std::optional<int> room; // unset: the first room of the list
        int hand { 1 }; // 1-based place in the room's hands
    };

    RecordReplayer(Choice choice, std::chrono::milliseconds patience);

    // After each frame: the exit status once the replay is over (or could not be had).
    std::optional<int> after_frame();
    // The time the next frame advances: short while talking to servers, long while the table
    // only waits on its replay timer.
    float frame_seconds() const;

private:
    enum class Step { SigningIn, OpenRecords, PickRoom, PickHand, StartReplay, Replaying, Leaving };

    std::optional<int> pick_room();
    std::optional<int> pick_hand();
    std::optional<int> start_replay(KQMJGameScence& table);
    std::optional<int> replay(KQMJGameScence& table);
    std::optional<int> report_step(KQMJGameScence& table, const KQMJGameRecordOperateResult& step);
    KQMJPlayer* seat_of(KQMJGameScence& table, int chair) const;
    const char* waiting_for() const;
    void emit(const TableEvent& event) const;
    std::optional<int> fail(const std::string& reason) const;

    Choice m_choice;
    std::chrono::milliseconds m_patience;
    std::chrono::steady_clock::time_point m_step_since { std::chrono::steady_clock::now() };
    host::SignInDemo m_sign_in;
    Step m_step { Step::SigningIn };
    int m_room { 0 };
    std::vector<int> m_scores; // the hand's scores as the record gives them, per chair
    KQMJGameRecord m_record; // the hand as the record screen hands it to the table
    std::size_t m_self_index { 0 };
    std::size_t m_steps_told { 0 };
};

} // namespace kqprobe
