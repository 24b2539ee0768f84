/*
 * Runs rooms that a player opens under a six-digit number and pays for in room cards, through a
 * fixed count of hands to an end, another round or a dismissal. m_rooms holds the rooms by number
 * and m_member maps users to them, while the seats live in Room, so both have to change together.
 * before_hand and hand_over are hooked into Room; hand_scored has to run before hand_over, which
 * tests the count it raises. keep() passes the encoded state to a service and restore() reads it
 * back. Closing a room destroys it, so no reference may be used afterwards.
 */
#include "server/game/PrivateRooms.h"

#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"
#include "engine/core/Log.h"
#include "server/game/rules/TableMessages.h"

#include <algorithm>
#include <cstdio>

namespace kqsrv::game {

namespace {

constexpr std::uint32_t kNumbersPerServer = 10000;
constexpr std::uint32_t kStateFormat = 2;
constexpr std::uint32_t kStateFormatWithoutOptions = 1;

// Pads to six digits, so 42 reads 000042. The buffer has space for the ten digits of the largest
// 32-bit value and the closing zero.
std::string number_text(std::uint32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06u", number);
    return text;
}

} // namespace

PrivateRooms::PrivateRooms(const GameSettings& settings, Room& room, Services services)
    : m_settings(settings)
    , m_room(room)
    , m_services(std::move(services))
{
    // Both hooks capture this object, so it must not move while they are installed.
    m_room.on_hand(
        [this](std::uint16_t table) { return before_hand(table); }, [this](std::uint16_t table) { hand_over(table); });
}

PrivateRooms::~PrivateRooms()
{
    // The hooks and the vote timers point at this object and have to go before it does. The rooms
    // are not dropped from the kept state here, so a later restore can bring them back.
    m_room.on_hand({}, {});
    for (auto& [number, room] : m_rooms)
        clear_vote(room);
}

// Each server owns 10000 consecutive numbers, which lets join() tell from the number alone whether
// a room belongs here. Server 1 has 110000 to 119999. Server 89 has the last six-digit block,
// 990000 to 999999, and from server 90 on there is none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PrivateRooms::number_range() const
{
    std::uint32_t first = (static_cast<std::uint32_t>(m_settings.server_id) + 10) * kNumbersPerServer;
    if (first + kNumbersPerServer - 1 > 999999)
        return std::nullopt;
    return std::pair { first, first + kNumbersPerServer - 1 };
}

std::optional<std::uint32_t> PrivateRooms::room_of(std::uint32_t user_id) const
{
    auto it = m_member.find(user_id);
    return it == m_member.end() ? std::nullopt : std::optional(it->second);
}

void PrivateRooms::refuse(std::uint32_t user_id, const std::string& utf8)
{
    engine::log_format(engine::LogLevel::Info, "GAME: user %u: private room refused: %s", user_id, utf8.c_str());
    m_room.send_to(user_id, cmd::kMainSystem, cmd::kSystemMessage, system_message(message_type::kCloseRoom, utf8));
}

// Sends an info record whose bytes are all zero.
void PrivateRooms::prompt(std::uint32_t user_id)
{
    m_room.send_to(user_id, cmd::kMainPrivate, cmd::kPrivateInfo, Bytes(kPrivateInfoSize, 0));
}

// Detaches a user from a room that has ended, and does nothing for one still waiting or in play.
// Another member just leaves; the owner's going closes the room for everyone. The result is a
// table only when the owner asked to keep its seat and was sitting there, and create() then reuses
// that table.
std::optional<std::uint16_t> PrivateRooms::leave_ended(std::uint32_t user_id, bool keep_own_seat)
{
    auto number = room_of(user_id);
    if (!number)
        return std::nullopt;
    PrivateRoom& room = m_rooms.at(*number);
    if (!room.ended)
        return std::nullopt;
    if (user_id != room.owner) {
        m_member.erase(user_id);
        m_room.unseat(user_id);
        // Saved after the unseating, because encode() reads the seats from Room and would
        // otherwise still record this user.
        keep(room);
        return std::nullopt;
    }
    // Its owner moves on: nobody can play it again, so its table and number go back. Its
    // players have had its summary and its hands are stored. An owner still at the table keeps
    // its chair for the new room: unseated, its client would close the game and the link.
    engine::log_format(engine::LogLevel::Info, "GAME: room %s is given up by its owner after its end",
        number_text(room.number).c_str());
    const std::vector<std::uint32_t> seated = m_room.users_at(room.table);
    std::optional<std::uint16_t> kept;
    if (keep_own_seat && std::find(seated.begin(), seated.end(), user_id) != seated.end())
        kept = room.table;
    m_member.erase(user_id);
    // kept is tested for holding a value, not for being nonzero, so table 0 counts as kept. The 0
    // passed otherwise stands for no user.
    close_room(room, kept ? user_id : 0);
    return kept;
}

// Opens a room and seats its owner. Cards are only compared with the price here; before_hand takes
// them when the first hand starts. request.hand_choice must be a valid index into the configured
// choices, since it is used before any other test.
void PrivateRooms::create(std::uint32_t user_id, const CreatePrivate& request, std::int64_t room_cards)
{
    const GameSettings::HandChoice& choice = m_settings.hand_choices[request.hand_choice];
    if (room_cards < choice.room_cards)
        return refuse(user_id, "房卡不足，开这个房间要 " + std::to_string(choice.room_cards) + " 张房卡");
    auto range = number_range();
    if (!range)
        return refuse(user_id, "这台服务器不能开房间");
    // Done after the card and number range tests, so those refusals leave the owner's ended room
    // as it was. A user still found in a room after this is in one that has not ended.
    std::optional<std::uint16_t> kept_table = leave_ended(user_id, true);
    if (auto current = room_of(user_id))
        return refuse(user_id, "你已经在房间 " + number_text(*current) + " 里了");
    // The owner's old table is preferred, since it still sits there. The limit on the room count
    // also guarantees that the search for a number below finds a free one.
    auto table = kept_table ? kept_table : m_room.empty_table();
    if (!table || m_rooms.size() >= kNumbersPerServer)
        return refuse(user_id, "房间都满了，请稍后再试");
    // A free number near a random one: the numbers in use are few, so this ends at once.
    std::uint32_t number = range->first + m_services.random() % kNumbersPerServer;
    // Steps upward and wraps at the end of the block: on server 1, a taken 119999 is followed by
    // 110000.
    while (m_rooms.contains(number))
        number = number == range->second ? range->first : number + 1;

    PrivateRoom& room = m_rooms[number];
    room.number = number;
    room.table = *table;
    room.owner = user_id;
    room.rules = request.rules | kRuleAlwaysSet;
    room.hand_choice = request.hand_choice;
    room.scores.assign(m_settings.chair_count, 0);
    // Eight counters per chair in one flat array, chair after chair: counter 3 of chair 2 is at
    // index 19.
    room.statistics.assign(static_cast<std::size_t>(m_settings.chair_count) * 8, 0);
    m_room.hold_table(room.table, true);
    m_member[user_id] = number;
    engine::log_format(engine::LogLevel::Info, "GAME: user %u created room %s (table %u, %u hands, rules 0x%X)",
        user_id, number_text(number).c_str(), room.table, choice.hands, room.rules);
    m_room.seat_at(user_id, room.table);
    // Saved last, so that the owner's new chair is part of the state.
    keep(room);
}

// Seats a user in an existing room, or again in the one it already belongs to. Membership is
// recorded only once the seat is granted, so a refused user is not left tied to a room where it
// has no chair.
void PrivateRooms::join(std::uint32_t user_id, std::int32_t number)
{
    // Integer division gives the block: 110005 / 10000 is 11, which belongs to server 1. Negative
    // numbers are caught first, before the cast would turn them into large ones, and are shown as
    // 000000.
    if (number < 0 || static_cast<std::uint32_t>(number) / kNumbersPerServer != m_settings.server_id + 10u)
        return refuse(
            user_id, "房间号 " + number_text(static_cast<std::uint32_t>(std::max(number, 0))) + " 不在这台服务器上");
    auto found = m_rooms.find(static_cast<std::uint32_t>(number));
    if (found == m_rooms.end())
        return refuse(user_id, "房间 " + number_text(static_cast<std::uint32_t>(number)) + " 不存在");
    // Reached only when the wanted room exists, so a mistyped number does not cost the user its
    // ended room. The room left here has a different number, so the one found stays valid.
    if (auto current = room_of(user_id); current && *current != static_cast<std::uint32_t>(number))
        leave_ended(user_id, false);
    PrivateRoom& room = found->second;
    if (auto current = room_of(user_id); current && *current != room.number)
        return refuse(user_id, "你已经在房间 " + number_text(*current) + " 里了");
    // A member coming back is not measured against the limit, as its own chair may be among those
    // counted.
    if (!room_of(user_id) && m_room.users_at(room.table).size() >= m_settings.chair_count)
        return refuse(user_id, "房间 " + number_text(room.number) + " 已经满了");
    if (!m_room.seat_at(user_id, room.table))
        return refuse(user_id, "现在进不了这个房间");
    m_member[user_id] = room.number;
    keep(room);
}

PrivateRoomView PrivateRooms::view_of(const PrivateRoom& room) const
{
    PrivateRoomView view;
    view.game_type = kqmj::rules::game_type_of(m_settings.play.variant);
    view.rules = room.rules;
    view.started = room.started;
    view.hands_played = room.hands_played;
    view.room_number = room.number;
    view.owner_user_id = room.owner;
    view.total_hands = m_settings.hand_choices[room.hand_choice].hands;
    view.scores = room.scores;
    return view;
}

// Sends a user the state of its room. The options follow only if the owner has set them, so
// defaults are not presented as a choice.
void PrivateRooms::send_room_info(std::uint32_t user_id)
{
    auto number = room_of(user_id);
    if (!number)
        return;
    const PrivateRoom& room = m_rooms.at(*number);
    m_room.send_to(user_id, cmd::kMainPrivate, cmd::kPrivateRoomInfo, private_room_info(view_of(room)));
    if (room.options_set)
        m_room.send_to(user_id, cmd::kMainGame, KQMJ::SUB_S_GAME_OPTIONS,
            kqmj::rules::game_options_record(room.options.multiple, room.options.option));
}

// Handles the owner's choice of base score and option. A valid choice made before play is stored,
// saved and sent to the whole table. Once play has begun, the same values are merely confirmed to
// the owner and different ones are refused.
void PrivateRooms::game_option(std::uint32_t user_id, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    auto number = room_of(user_id);
    if (!number) {
        engine::log_format(
            engine::LogLevel::Debug, "GAME: user %u: game option %u from a player in no room ignored", user_id, sub);
        return;
    }
    PrivateRoom& room = m_rooms.at(*number);
    const std::string name = number_text(room.number);
    // This request changes nothing: one of the expected two bytes is accepted silently, another
    // size is logged.
    if (sub == KQMJ::SUB_C_NO_GAME_OPTION) {
        if (payload.size() != 2)
            engine::log_format(engine::LogLevel::Warning,
                "GAME: room %s: user %u sent request 12 of %zu bytes: refused", name.c_str(), user_id, payload.size());
        return;
    }
    auto options = kqmj::rules::read_room_options(payload);
    if (!options) {
        engine::log_format(engine::LogLevel::Warning,
            "GAME: room %s: user %u sent a game option of %zu bytes or out of range (base score %u to %u, option 0 "
            "or 1): refused",
            name.c_str(), user_id, payload.size(), kqmj::rules::kMinBaseScore, kqmj::rules::kMaxBaseScore);
        return;
    }
    if (user_id != room.owner) {
        engine::log_format(engine::LogLevel::Warning,
            "GAME: room %s: user %u, who does not own it, sent a game option: refused", name.c_str(), user_id);
        return;
    }
    const Bytes adopted = kqmj::rules::game_options_record(options->multiple, options->option);
    if (room.started) {
        // Every hand of a room is played for the same stake.
        if (*options == room.options)
            return m_room.send_to(user_id, cmd::kMainGame, KQMJ::SUB_S_GAME_OPTIONS, adopted);
        engine::log_format(engine::LogLevel::Warning,
            "GAME: room %s: its owner asked for base score %u, option %u once play had begun: refused", name.c_str(),
            options->multiple, options->option);
        return;
    }
    room.options = *options;
    room.options_set = true;
    keep(room);
    engine::log_format(engine::LogLevel::Info, "GAME: room %s: base score %u, option %u", name.c_str(),
        options->multiple, options->option);
    m_room.send_to_table(room.table, cmd::kMainGame, KQMJ::SUB_S_GAME_OPTIONS, adopted);
}

// What the request does depends on the room's stage and on who asks. During play it is ignored.
// Otherwise a member who is not the owner leaves; the owner dismisses a room that has not started,
// or resets one that has ended for another round.
void PrivateRooms::again(std::uint32_t user_id)
{
    auto number = room_of(user_id);
    if (!number)
        return;
    PrivateRoom& room = m_rooms.at(*number);
    if (room.started && !room.ended) {
        engine::log_format(engine::LogLevel::Debug, "GAME: user %u: play again in room %s while it is being played",
            user_id, number_text(room.number).c_str());
        return;
    }
    if (user_id != room.owner) {
        m_member.erase(user_id);
        m_room.unseat(user_id);
        keep(room);
        return;
    }
    if (!room.ended)
        return dismiss(room, "dismissed by its owner before its first hand (no room cards paid)");
    // With started cleared, before_hand charges the owner again at the next first hand, and the
    // options may be changed until then. Rules, hand choice, options and members carry over.
    room.started = false;
    room.ended = false;
    room.hands_played = 0;
    std::fill(room.scores.begin(), room.scores.end(), 0);
    std::fill(room.statistics.begin(), room.statistics.end(), 0);
    engine::log_format(engine::LogLevel::Info, "GAME: room %s is played again", number_text(room.number).c_str());
    keep(room);
    m_room.send_to_table(room.table, cmd::kMainPrivate, cmd::kPrivateRoomInfo, private_room_info(view_of(room)));
}

// Takes a seated player's answer on dismissing the room. In a started room the first yes opens the
// vote and counts as that chair's answer, while a no with no vote open is ignored.
void PrivateRooms::vote(std::uint32_t user_id, bool agree)
{
    auto number = room_of(user_id);
    auto place = m_room.place_of(user_id);
    if (!number || !place || place->chair == kNoChair)
        return;
    PrivateRoom& room = m_rooms.at(*number);
    if (room.ended)
        return;
    if (!room.started) {
        // Nothing is at stake yet: the owner may end the room at once, nobody else may vote.
        if (agree && user_id == room.owner)
            dismiss(room, "dismissed by its owner before its first hand (no room cards paid)");
        return;
    }
    if (!room.vote) {
        if (!agree)
            return;
        room.vote.emplace();
        room.vote->deadline = std::chrono::steady_clock::now() + m_settings.dismiss_vote_time;
        // The timer captures the number and looks the room up again, since a reference could
        // outlive the room.
        std::uint32_t vote_room = room.number;
        room.vote->timer = m_services.after(m_settings.dismiss_vote_time, [this, vote_room] {
            auto it = m_rooms.find(vote_room);
            if (it == m_rooms.end() || !it->second.vote)
                return;
            // The timer has fired, so its id is cleared and clear_vote does not try to cancel it.
            it->second.vote->timer = 0;
            decide_vote(it->second, true);
        });
        engine::log_format(engine::LogLevel::Info, "GAME: room %s: user %u asks to dismiss it",
            number_text(room.number).c_str(), user_id);
    }
    if (!room.vote->answers.emplace(place->chair, agree).second)
        return; // one answer per chair
    // This may dismiss and destroy the room, so nothing here may touch it afterwards.
    decide_vote(room, false);
}

// Settles the vote if it can be settled, or else reports its state to the table. More than half of
// the users now at the table must agree. With four voters the majority is 3, so three yes answers
// dismiss the room and a second no ends the vote, because only two could still agree.
void PrivateRooms::decide_vote(PrivateRoom& room, bool timed_out)
{
    const std::size_t voters = m_room.users_at(room.table).size();
    const std::size_t majority = voters / 2 + 1;
    std::size_t agreed = 0;
    std::size_t refused = 0;
    for (const auto& [chair, yes] : room.vote->answers)
        (yes ? agreed : refused) += 1;
    // With four voters, one refusal and two silent players, agreed becomes 3 and the time-out
    // dismisses the room. The test keeps the unsigned subtraction from wrapping if voters have
    // left since refusing.
    if (timed_out)
        agreed = voters > refused ? voters - refused : 0; // the silent agree
    if (agreed >= majority) {
        clear_vote(room);
        // The hand in play is abandoned while the room still exists; dismiss() then sends the
        // totals and closes it.
        m_room.abandon_hand(room.table);
        return dismiss(room, timed_out ? "dismissed by a vote (time-out)" : "dismissed by a vote");
    }
    if (timed_out || refused > voters - majority) {
        engine::log_format(engine::LogLevel::Info, "GAME: room %s: the dismiss vote failed (%zu of %zu refused)",
            number_text(room.number).c_str(), refused, voters);
        // Sent before clear_vote, because the message is built from the vote's answers and
        // deadline.
        send_vote_state(room, true);
        clear_vote(room);
        return;
    }
    send_vote_state(room, false);
}

void PrivateRooms::send_vote_state(const PrivateRoom& room, bool failed)
{
    std::vector<std::uint16_t> agreed;
    std::vector<std::uint16_t> refused;
    for (const auto& [chair, yes] : room.vote->answers)
        (yes ? agreed : refused).push_back(chair);
    if (failed)
        agreed.clear(); // the client closes its vote panel on an empty agreement
    // Rounded up, so 29.2 seconds left are sent as 30. A deadline already past gives 0, not a
    // negative count turned into a huge one.
    auto left = std::chrono::ceil<std::chrono::seconds>(room.vote->deadline - std::chrono::steady_clock::now());
    auto seconds = failed ? 0 : static_cast<std::uint32_t>(std::max<std::int64_t>(left.count(), 0));
    m_room.send_to_table(room.table, cmd::kMainPrivate, cmd::kPrivateDismiss, dismiss_info(agreed, refused, seconds));
}

// Ends a vote together with its timer; harmless when no vote is open. A timer id of 0 means there
// is nothing left to cancel.
void PrivateRooms::clear_vote(PrivateRoom& room)
{
    if (room.vote && room.vote->timer && m_services.cancel)
        m_services.cancel(room.vote->timer);
    room.vote.reset();
}

// Scans all rooms, as they are keyed by number. Null means the table has no private room.
PrivateRooms::PrivateRoom* PrivateRooms::at(std::uint16_t table)
{
    for (auto& [number, room] : m_rooms) {
        if (room.table == table)
            return &room;
    }
    return nullptr;
}

// Decides whether a hand may start at the table. Tables without a private room may always play,
// and an ended room may not. The first hand of a round is where the owner pays; later hands find
// started set and pass at once.
bool PrivateRooms::before_hand(std::uint16_t table)
{
    PrivateRoom* room = at(table);
    if (!room || room->ended)
        return room == nullptr; // an ended room waits for its owner to play again
    if (room->started)
        return true;
    std::int64_t cards = m_settings.hand_choices[room->hand_choice].room_cards;
    // A price of 0 skips the service call altogether.
    if (cards > 0 && !m_services.take_cards(room->owner, cards)) {
        // The owner spent its cards since creating the room: nobody plays for free.
        m_room.send_to(room->owner, cmd::kMainSystem, cmd::kSystemMessage,
            system_message(message_type::kCloseRoom, "房卡不足，房间已解散"));
        // The room is gone after this, so the function has to return without using the pointer
        // again.
        dismiss(*room, "dismissed: its owner can no longer pay for it");
        return false;
    }
    room->started = true;
    // Saved at once, so that a room restored after a restart counts as started and is not charged
    // a second time.
    keep(*room);
    engine::log_format(engine::LogLevel::Info, "GAME: room %s: first hand starts; user %u paid %lld room cards",
        number_text(room->number).c_str(), room->owner, static_cast<long long>(cards));
    return true;
}

// Adds a hand's results to the room's totals and counts the hand. It changes memory only;
// hand_over saves the state afterwards. Chairs beyond the shorter of the two lists are skipped.
void PrivateRooms::hand_scored(
    std::uint16_t table, std::span<const std::int64_t> scores, std::span<const std::array<std::uint8_t, 8>> statistics)
{
    PrivateRoom* room = at(table);
    if (!room)
        return;
    for (std::size_t c = 0; c < room->scores.size() && c < scores.size(); ++c)
        room->scores[c] = static_cast<std::int32_t>(room->scores[c] + scores[c]);
    for (std::size_t c = 0; c * 8 < room->statistics.size() && c < statistics.size(); ++c) {
        for (std::size_t k = 0; k < 8; ++k) {
            std::uint8_t& sum = room->statistics[c * 8 + k];
            // Each counter stops at 255 instead of wrapping: 250 plus 10 stays 255, where a plain
            // byte would become 4.
            sum = static_cast<std::uint8_t>(std::min(255, sum + statistics[c][k]));
        }
    }
    room->hands_played += 1;
}

// Reports the new totals to the table, then saves the room or, if the last hand has been played,
// ends it. In a room of 8 hands, the count reaching 8 ends it.
void PrivateRooms::hand_over(std::uint16_t table)
{
    PrivateRoom* room = at(table);
    if (!room)
        return;
    m_room.send_to_table(room->table, cmd::kMainPrivate, cmd::kPrivateRoomInfo, private_room_info(view_of(*room)));
    if (room->hands_played < m_settings.hand_choices[room->hand_choice].hands)
        return keep(*room);
    engine::log_format(engine::LogLevel::Info, "GAME: room %s: its %u hands are played",
        number_text(room->number).c_str(), room->hands_played);
    clear_vote(*room);
    // An ended room keeps its table, number and members: the owner can still replay it through
    // again(), and leave_ended() lets users go.
    room->ended = true;
    keep(*room);
    send_end(*room);
}

void PrivateRooms::send_end(const PrivateRoom& room)
{
    std::vector<std::int64_t> results(room.scores.begin(), room.scores.end());
    m_room.send_to_table(room.table, cmd::kMainPrivate, cmd::kPrivateEnd, private_end(results, room.statistics));
}

void PrivateRooms::dismiss(PrivateRoom& room, const char* why)
{
    engine::log_format(engine::LogLevel::Info, "GAME: room %s %s", number_text(room.number).c_str(), why);
    clear_vote(room);
    // The summary goes out before close_room, which unseats the players that send_to_table
    // addresses.
    send_end(room);
    close_room(room, 0);
}

// Frees everything tied to a room: memberships, seats, the table hold, the kept state and the
// object itself. The user given as stays_seated loses its membership but keeps its chair; 0 spares
// nobody. The erase comes last because the steps before it still read the room.
void PrivateRooms::close_room(PrivateRoom& room, std::uint32_t stays_seated)
{
    for (std::uint32_t id : m_room.users_at(room.table)) {
        m_member.erase(id);
        if (id != stays_seated)
            m_room.unseat(id);
    }
    m_room.hold_table(room.table, false);
    if (m_services.drop)
        m_services.drop(room.number);
    m_rooms.erase(room.number);
}

void PrivateRooms::keep(const PrivateRoom& room)
{
    if (m_services.keep)
        m_services.keep(room.number, encode(room));
}

// Writes nine 32-bit words (format, table, owner, rules, hand choice, started, ended, hands
// played, chairs), then a score and a user id per chair, eight statistics bytes per chair and one
// options word. Words are little-endian. Any change of this layout has to be matched in restore()
// with a new format number.
Bytes PrivateRooms::encode(const PrivateRoom& room) const
{
    Bytes bytes;
    auto put = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(kStateFormat);
    for (std::uint32_t value : { std::uint32_t { room.table }, room.owner, room.rules,
             std::uint32_t { room.hand_choice }, std::uint32_t { room.started }, std::uint32_t { room.ended },
             room.hands_played, std::uint32_t { m_settings.chair_count } })
        put(value);
    for (std::int32_t score : room.scores)
        put(static_cast<std::uint32_t>(score));
    // Indexed by chair, with 0 for an empty one, so that restore() puts each player back on the
    // same chair.
    std::vector<std::uint32_t> by_chair(m_settings.chair_count, 0);
    for (std::uint32_t id : m_room.users_at(room.table)) {
        if (auto place = m_room.place_of(id); place && place->chair < by_chair.size())
            by_chair[place->chair] = id;
    }
    for (std::uint32_t id : by_chair)
        put(id);
    bytes.insert(bytes.end(), room.statistics.begin(), room.statistics.end());
    // Base score in the low byte, option in the next, and the set flag in bit 16: base score 5
    // with option 1, set by the owner, gives 0x10105.
    put(std::uint32_t { room.options.multiple } | std::uint32_t { room.options.option } << 8
        | std::uint32_t { room.options_set } << 16);
    return bytes;
}

// Rebuilds rooms from their kept state and reseats the players that player_of can supply. An entry
// that fails a check is logged, dropped from the kept state and skipped, and the others still
// load. The result counts all rooms now held.
std::size_t PrivateRooms::restore(const std::vector<std::pair<std::uint32_t, Bytes>>& kept,
    const std::function<std::optional<Player>(std::uint32_t)>& player_of)
{
    for (const auto& entry : kept) {
        const std::uint32_t number = entry.first;
        const Bytes& state = entry.second;
        const std::size_t chairs = m_settings.chair_count;
        // Reads the 32-bit word at a word index without a bounds check, so the size has to be
        // tested before each use.
        auto get = [&state](std::size_t index) {
            std::size_t at = 4 * index;
            return static_cast<std::uint32_t>(state[at]) | static_cast<std::uint32_t>(state[at + 1]) << 8
                | static_cast<std::uint32_t>(state[at + 2]) << 16 | static_cast<std::uint32_t>(state[at + 3]) << 24;
        };
        constexpr std::size_t kHead = 9;
        // For four chairs this is 4 * 17 + 32 = 100 bytes. The older format ends there; the
        // current one has 104, with the options as word 25.
        const std::size_t without_options = 4 * (kHead + 2 * chairs) + 8 * chairs;
        const bool with_options = state.size() == without_options + 4 && get(0) == kStateFormat;
        // The older format gets the value 1: base score 1, option 0, not set by the owner.
        const std::uint32_t kept_options = with_options ? get(without_options / 4) : 1;
        const std::uint8_t kept_option_bytes[]
            = { static_cast<std::uint8_t>(kept_options), static_cast<std::uint8_t>(kept_options >> 8) };
        // The size test comes first, so the later reads stay inside the state. The table is
        // compared as a full 32-bit word before it is narrowed, or 65536 would pass as table 0.
        // Bits above the set flag must be zero, and the number must lie in this server's block.
        bool sound = (with_options || (state.size() == without_options && get(0) == kStateFormatWithoutOptions))
            && kqmj::rules::read_room_options(kept_option_bytes) && kept_options >> 17 == 0 && get(8) == chairs
            && get(1) < m_settings.table_count && get(4) <= 1 && !m_rooms.contains(number)
            && number / kNumbersPerServer == m_settings.server_id + 10u;
        auto table = static_cast<std::uint16_t>(sound ? get(1) : 0);
        if (sound) {
            // The kept table must have nobody sitting at it.
            for (std::uint16_t t = 0; t < m_settings.table_count && sound; ++t)
                sound = !(t == table && !m_room.users_at(t).empty());
        }
        if (!sound) {
            engine::log_format(engine::LogLevel::Warning, "GAME: kept room %s cannot be restored; it is dropped",
                number_text(number).c_str());
            if (m_services.drop)
                m_services.drop(number);
            continue;
        }
        PrivateRoom& room = m_rooms[number];
        room.number = number;
        room.table = table;
        room.owner = get(2);
        room.rules = get(3);
        room.hand_choice = static_cast<std::uint8_t>(get(4));
        room.started = get(5) != 0;
        room.ended = get(6) != 0;
        room.hands_played = get(7);
        for (std::size_t c = 0; c < chairs; ++c)
            room.scores.push_back(static_cast<std::int32_t>(get(kHead + c)));
        auto statistics = state.begin() + static_cast<std::ptrdiff_t>(4 * (kHead + 2 * chairs));
        room.statistics.assign(statistics, statistics + static_cast<std::ptrdiff_t>(8 * chairs));
        room.options = *kqmj::rules::read_room_options(kept_option_bytes);
        room.options_set = (kept_options >> 16 & 1) != 0;
        m_room.hold_table(table, true);
        for (std::size_t c = 0; c < chairs; ++c) {
            std::uint32_t id = get(kHead + chairs + c);
            // A player that cannot be supplied or reseated leaves the chair empty. One already in
            // another room stays there, so the first entry that seats a user wins.
            auto player = id ? player_of(id) : std::nullopt;
            if (player && !m_member.contains(id) && m_room.restore_seat(*player, table, static_cast<std::uint16_t>(c)))
                m_member[id] = number;
        }
        engine::log_format(engine::LogLevel::Info, "GAME: room %s restored (table %u, %u hands played)",
            number_text(number).c_str(), table, room.hands_played);
    }
    return m_rooms.size();
}

std::optional<PrivateRooms::TableRoom> PrivateRooms::at_table(std::uint16_t table) const
{
    for (const auto& [number, room] : m_rooms) {
        if (room.table == table)
            return TableRoom { number, room.rules, room.hands_played, room.scores, room.options };
    }
    return std::nullopt;
}

} // namespace kqsrv::game
