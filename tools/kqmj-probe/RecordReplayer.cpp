/*
 * Takes the client through the replay of one recorded hand, pressing its real buttons, and
 * compares the table with the record on the way. after_frame is a state machine over m_step: sign
 * in, open the records, pick the room, pick the hand, start the replay, follow it, leave. It
 * returns nothing while work remains, 0 at the end and 1 after a failure. pick_hand decodes the
 * record that start_replay and replay later check the table against. Every change of step also
 * restarts m_step_since, from which the time-out is measured.
 */
#include "tools/kqmj-probe/RecordReplayer.h"

#include "host/TouchInput.h"
#include "tools/kqmj-probe/ProbeJson.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQMJ/KQMJPlayer.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "Scene/KQGameRecord.h"
#include "Scene/KQHomeScence.h"

#include "engine/nodes/ui/ListView.h"

#include <algorithm>
#include <cstdio>

namespace kqprobe {

namespace {

// Frame steps: 1/60 s while waiting on servers (their answers come in real time, and the lobby's
// time-outs count frame time); 0.1 s during the replay, whose only clock is its step timer.
constexpr float kLobbyFrame = 1.0f / 60.0f;
constexpr float kReplayFrame = 0.1f;
// Presses of the replay's faster button that take its 2 s start interval to the shortest, 0.5 s.
constexpr int kFasterPresses = 3;

// Returns null unless the game plane can really be seen. Callers rely on that both to wait for the
// table and to notice that it has closed.
KQMJGameScence* shown_table()
{
    // The table node stays in the tree; leaving a game hides its plane.
    KQMJGameScence* table = KQMJGameScence::pInstance();
    return table && table->is_visible_in_tree() && WidgetFun::isWidgetVisble(table, "GameKQMJPlane") ? table : nullptr;
}

KQGameRecord* shown_records()
{
    KQGameRecord* records = KQGameRecord::pInstance();
    return records && records->is_visible_in_tree() ? records : nullptr;
}

// A missing screen or list gives an empty vector, so callers treat "not there yet" and "no items
// yet" alike.
std::vector<engine::Node*> list_items(engine::Node* screen, const char* list)
{
    engine::ui::ListView* view = screen ? WidgetFun::getListViewWidget(screen, list) : nullptr;
    return view ? view->items() : std::vector<engine::Node*> {};
}

// Takes a copy, so the caller's cards keep their order. Used to compare two hands as sets of
// cards, repeats included.
std::vector<int> sorted(std::vector<int> cards)
{
    std::sort(cards.begin(), cards.end());
    return cards;
}

} // namespace

// The sign-in counts in whole seconds, so its share of the patience is rounded down: 1500 ms
// becomes 1 s. The later steps use the exact value.
RecordReplayer::RecordReplayer(Choice choice, std::chrono::milliseconds patience)
    : m_choice(choice)
    , m_patience(patience)
    , m_sign_in(stderr, std::chrono::duration_cast<std::chrono::seconds>(patience))
{
}

// Must be asked again for each frame, because the step length changes when the replay starts and
// again when it ends.
float RecordReplayer::frame_seconds() const
{
    return m_step == Step::Replaying ? kReplayFrame : kLobbyFrame;
}

// The text completes the message in after_frame, as in "time-out for the record list". For Leaving
// it looks at the screen, to tell a table that did not close from records that did not come back.
const char* RecordReplayer::waiting_for() const
{
    switch (m_step) {
    case Step::SigningIn:
        return "signing in";
    case Step::OpenRecords:
        return "for the home screen's records entry";
    case Step::PickRoom:
        return "for the record list";
    case Step::PickHand:
        return "for the room's hands";
    case Step::StartReplay:
        return "for the table's replay";
    case Step::Replaying:
        return "for the replay's next step";
    case Step::Leaving:
        return shown_table() ? "for the replay to close (the table still shows)" : "for the records after the replay";
    }
    return "";
}

void RecordReplayer::emit(const TableEvent& event) const
{
    print_line(event_json(event));
}

// Reports the reason on standard error and as an "error" line, then returns the exit code 1, so a
// caller can write "return fail(...)". It leaves m_step alone; the run ends because the value is
// passed on.
std::optional<int> RecordReplayer::fail(const std::string& reason) const
{
    std::fprintf(stderr, "kqmj-probe replay: %s\n", reason.c_str());
    std::fflush(stderr);
    print_line(JsonLine("error").add("reason", reason).str());
    return 1;
}

std::optional<int> RecordReplayer::after_frame()
{
    if (m_step == Step::SigningIn) {
        // The sign-in keeps its own time-out, so this branch returns before the patience check.
        // m_step_since only starts to count once the home screen is reached.
        std::optional<int> signed_in = m_sign_in.after_frame();
        if (signed_in && *signed_in != 0)
            return fail("the sign-in did not reach the home screen");
        if (signed_in)
            m_step = Step::OpenRecords, m_step_since = std::chrono::steady_clock::now();
        return std::nullopt;
    }
    // The patience applies to each step and not to the whole run, and it is real time, whatever
    // length the frames have.
    if (std::chrono::steady_clock::now() - m_step_since > m_patience)
        return fail(std::string("time-out ") + waiting_for());
    switch (m_step) {
    case Step::OpenRecords:
        // While the button cannot be pressed the step stays the same and the next frame tries
        // again, until the patience runs out.
        if (host::touch_widget(KQHomeScence::pInstance(), "Button_zhanji"))
            m_step = Step::PickRoom, m_step_since = std::chrono::steady_clock::now();
        return std::nullopt;
    case Step::PickRoom:
        return pick_room();
    case Step::PickHand:
        return pick_hand();
    case Step::StartReplay:
        // The table alone is not enough: its replay controls must show too, since start_replay
        // presses one of them.
        if (KQMJGameScence* table = shown_table(); table && WidgetFun::isWidgetVisble(table, "GameRecordControlPlane"))
            return start_replay(*table);
        return std::nullopt;
    case Step::Replaying:
        if (KQMJGameScence* table = shown_table())
            return replay(*table);
        return fail("the table went away before the replay's end");
    case Step::Leaving:
        // Both conditions are needed, so that the run does not end while the table still covers
        // the records or before the records are back.
        if (shown_records() && !shown_table()) {
            print_line(JsonLine("replay-end").add("steps", static_cast<std::int64_t>(m_steps_told)).str());
            return 0;
        }
        return std::nullopt;
    case Step::SigningIn:
        break;
    }
    return std::nullopt;
}

// Waits while the list is hidden or still empty, then presses the wanted room's entry, or the
// first entry when no room was chosen.
std::optional<int> RecordReplayer::pick_room()
{
    KQGameRecord* records = shown_records();
    if (!records)
        return std::nullopt;
    // The screen says itself that there are no rooms, so this fails at once instead of waiting for
    // the time-out.
    if (WidgetFun::isWidgetVisble(records, "RecordListPlane:RecordEmptyTxt"))
        return fail("the record list has no rooms");
    for (engine::Node* item : list_items(records, "RecordList0")) {
        const int number = std::atoi(WidgetFun::getText(item, "RoomNum").c_str());
        if (m_choice.room && number != *m_choice.room)
            continue;
        if (!host::touch_widget(item, "Button_ShowTotal"))
            return fail("room " + std::to_string(number) + " is listed but its entry cannot be pressed");
        m_room = number;
        m_step = Step::PickHand, m_step_since = std::chrono::steady_clock::now();
        return std::nullopt;
    }
    // With items in the list and no room chosen, the loop would have returned at the first item.
    // Getting here with a filled list therefore means that the chosen number is not among them.
    if (!list_items(records, "RecordList0").empty())
        return fail("the record list has no room " + std::to_string(m_choice.room.value_or(0)));
    return std::nullopt;
}

std::optional<int> RecordReplayer::pick_hand()
{
    KQGameRecord* records = shown_records();
    const std::vector<engine::Node*> hands = list_items(records, "RecordList1");
    // One branch is a temporary, so the expression gives a temporary object that lives as long as
    // this reference. `room` and `hand` thus stay valid to the end of the function, even after the
    // press below changes the screen.
    const tagPrivateRandTotalRecord& room = records ? records->getTotalRecord() : tagPrivateRandTotalRecord {};
    // Until the total record carries the number of the room just pressed, it may belong to another
    // room, so this waits for both the list and the matching record.
    if (hands.empty() || room.roomNum != m_room)
        return std::nullopt;
    // Hand 1 is index 0. The place is checked against the list on the screen and the record's
    // children, because both are indexed with it below.
    const std::size_t place = static_cast<std::size_t>(m_choice.hand - 1);
    if (place >= hands.size() || place >= room.children.size())
        return fail("room " + std::to_string(m_room) + " has " + std::to_string(hands.size()) + " hands, not "
            + std::to_string(m_choice.hand));
    const tagPrivateRandRecordChild& hand = room.children[place];
    // Decoding works on a separate stream object, as `hand` is const. The scores are kept too,
    // because the final HandEnd event takes them from the room record and not from the replay.
    datastream stream = hand.replay;
    m_record = KQMJGameRecord {};
    m_record.StreamValue(stream, false);
    m_scores = hand.scores;

    TableEvent event;
    event.kind = TableEvent::Kind::Room;
    event.room = m_room;
    // A room in the records has played all its hands.
    event.hand = static_cast<int>(room.children.size());
    event.hands = static_cast<int>(room.children.size());
    event.owner = false;
    emit(event);
    if (!host::touch_widget(hands[place], "Button_StartGameRecord"))
        return fail("hand " + std::to_string(m_choice.hand) + " is listed but its replay cannot be pressed");
    m_step = Step::StartReplay, m_step_since = std::chrono::steady_clock::now();
    return std::nullopt;
}

// Maps a chair of the record to the table's player index, where the user's own seat is 0 and the
// others count against the chair order. With m_self_index 1, chairs 0, 1, 2, 3 give players 1, 0,
// 3, 2. Adding 4 keeps the unsigned subtraction from wrapping. Needs the m_self_index that
// start_replay sets; a chair outside 0 to 3 gives null.
KQMJPlayer* RecordReplayer::seat_of(KQMJGameScence& table, int chair) const
{
    if (chair < 0 || chair >= 4)
        return nullptr;
    return table.getPlayer(static_cast<int>((m_self_index + 4 - static_cast<std::size_t>(chair)) % 4));
}

std::optional<int> RecordReplayer::start_replay(KQMJGameScence& table)
{
    // The seat loop below and seat_of both count on exactly four chairs.
    if (m_record.players.size() != 4)
        return fail("the record has " + std::to_string(m_record.players.size()) + " players");
    // Chair 0 is the viewpoint when the signed-in user is not among the record's players.
    m_self_index = 0;
    for (std::size_t i = 0; i < m_record.players.size(); ++i) {
        if (m_record.players[i].userID == KQMJGameScence::selfUserID())
            m_self_index = i;
    }
    // The dealt hands lie open on the seats as the record has them.
    for (int chair = 0; chair < 4; ++chair) {
        // Only the first 13 cards are compared: of a list of 14 the last is left out, and a
        // shorter list is taken whole.
        const std::vector<unsigned char>& dealt = m_record.players[static_cast<std::size_t>(chair)].cards;
        std::vector<int> recorded(dealt.begin(), dealt.begin() + std::min<std::ptrdiff_t>(13, std::ssize(dealt)));
        KQMJPlayer* seat = seat_of(table, chair);
        std::vector<int> shown;
        for (int i = 0; seat && i < seat->getHandCount(); ++i)
            shown.push_back(seat->getHandCards()[i]);
        // Sorted first, because the table may arrange the cards differently from the record. A
        // missing seat gives an empty hand and so fails against any dealt cards.
        if (sorted(shown) != sorted(recorded))
            return fail("the table does not show chair " + std::to_string(chair) + "'s dealt hand");
    }
    TableEvent deal;
    deal.kind = TableEvent::Kind::Deal;
    deal.hand = m_choice.hand;
    // The banker acts first: the chair of the first step.
    deal.chair = m_record.steps.empty() ? 0 : m_record.steps.front().chairA;
    const std::vector<unsigned char>& own = m_record.players[m_self_index].cards;
    deal.cards.assign(own.begin(), own.begin() + std::min<std::ptrdiff_t>(13, std::ssize(own)));
    emit(deal);
    for (int i = 0; i < kFasterPresses; ++i)
        host::touch_widget(&table, "Button_GameRecordRight");
    m_steps_told = 0;
    m_step = Step::Replaying, m_step_since = std::chrono::steady_clock::now();
    return std::nullopt;
}

// Turns one recorded step into an event and emits it only if the table agrees. Draws and discards
// are compared with the seat; operations and wins are passed on from the record unchecked.
std::optional<int> RecordReplayer::report_step(KQMJGameScence& table, const KQMJGameRecordOperateResult& step)
{
    TableEvent event;
    event.chair = step.chairA;
    event.card = step.card;
    KQMJPlayer* seat = seat_of(table, step.chairA);
    switch (step.stepKind) {
    case KQMJ_RECORD_OPERATE:
        event.kind = TableEvent::Kind::Operate;
        event.provider = step.chairB;
        event.mask = step.operateCode;
        break;
    case KQMJ_RECORD_DRAW:
        event.kind = TableEvent::Kind::Draw;
        // A draw recorded with card 0 has no card to compare, so it is reported without looking at
        // the seat.
        if (step.card != 0 && (!seat || seat->getNewInCard() != step.card))
            return fail("the table does not show chair " + std::to_string(step.chairA) + "'s draw");
        break;
    case KQMJ_RECORD_DISCARD:
        event.kind = TableEvent::Kind::Discard;
        // The discard just played must be the last card in the seat's row of discards; the empty
        // test comes first because back() needs an element.
        if (!seat || seat->getOutCards().empty() || seat->getOutCards().back().nCardDarw != step.card)
            return fail("the table does not show chair " + std::to_string(step.chairA) + "'s discard");
        break;
    case KQMJ_RECORD_HU:
        event.kind = TableEvent::Kind::Win;
        event.provider = step.chairB;
        break;
    default:
        return fail("the record has a step of kind " + std::to_string(step.stepKind));
    }
    emit(event);
    return std::nullopt;
}

std::optional<int> RecordReplayer::replay(KQMJGameScence& table)
{
    // Limited to the record's own length, so that the table's step counter cannot lead the loop
    // past the last step.
    const std::size_t played = std::min(table.getRecordStep(), m_record.steps.size());
    // Reports the steps the table has played since the last frame. report_step looks at the table
    // as it stands now, so this relies on frames much shorter than the step interval: at 0.1 s a
    // frame, the shortest interval of 0.5 s spans five.
    for (; m_steps_told < played; ++m_steps_told) {
        if (auto failed = report_step(table, m_record.steps[m_steps_told]))
            return failed;
        // Each reported step renews the patience, so a long hand does not time out while it keeps
        // moving.
        m_step_since = std::chrono::steady_clock::now();
    }
    // Having told every step is not enough; the table must also show 100% before the replay counts
    // as finished and is left.
    if (played < m_record.steps.size() || WidgetFun::getText(&table, "GameRecordPercentTxt") != "100%")
        return std::nullopt;
    TableEvent end;
    end.kind = TableEvent::Kind::HandEnd;
    end.hand = m_choice.hand;
    end.scores.assign(m_scores.begin(), m_scores.end());
    emit(end);
    if (!host::touch_widget(&table, "Button_GameRecordExit"))
        return fail("the replay's leave button cannot be pressed");
    m_step = Step::Leaving, m_step_since = std::chrono::steady_clock::now();
    return std::nullopt;
}

} // namespace kqprobe
