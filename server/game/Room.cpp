/*
 * Seats users at tables, carries messages between their links and the tables' games, and tells the
 * table-mates when a status changes. A user's place and the table's chair list state the same fact
 * twice, so both are written together. When the last chair gets ready the game starts; its events
 * go out by chair, and once a request or outside events end the hand, the players are put back to
 * Seated. Held tables differ: sit requests pass over them, users who drop off keep their chairs
 * there, and the two hooks hear of a hand's start and end.
 */
#include "server/game/Room.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace kqsrv::game {

Room::Room(const GameSettings& settings, TableGameFactory games)
    : m_settings(settings)
    , m_games(std::move(games))
    , m_tables(settings.table_count)
{
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        auto table = static_cast<std::uint16_t>(i);
        m_tables[i].chairs.assign(settings.chair_count, 0);
        // Each table gets a game of its own, made for its index; abandon_hand later replaces it
        // through the same factory.
        m_tables[i].game = m_games(table);
    }
}

Room::User* Room::find(std::uint32_t user_id)
{
    auto it = m_users.find(user_id);
    return it == m_users.end() ? nullptr : &it->second;
}

// nullopt means the user is unknown; a known user without a chair gives a place whose table is
// kNoTable.
std::optional<Room::Place> Room::place_of(std::uint32_t user_id) const
{
    auto it = m_users.find(user_id);
    if (it == m_users.end())
        return std::nullopt;
    return it->second.place;
}

UserView Room::view_of(const User& user) const
{
    UserView view;
    view.user_id = user.player.user_id;
    view.game_id = user.player.game_id;
    view.face_id = user.player.face_id;
    view.gender = user.player.gender;
    view.table = user.place.table;
    view.chair = user.place.chair;
    view.status = user.place.status;
    view.score = user.player.score;
    view.insure = user.player.insure;
    view.nickname = user.player.nickname;
    return view;
}

void Room::send(User& user, std::uint16_t main, std::uint16_t sub, const Bytes& payload)
{
    // An offline or restored user has a record but no seat, so what is sent to it is dropped, not
    // queued.
    if (user.seat)
        user.seat->deliver(main, sub, payload);
}

void Room::refuse(User& user, std::int32_t code, const char* utf8)
{
    engine::log_format(engine::LogLevel::Info, "GAME: user %u: table action refused: %s", user.player.user_id, utf8);
    send(user, cmd::kMainUser, cmd::kRequestFailure, code_text(code, utf8));
}

void Room::to_table(
    std::uint16_t table, std::uint16_t main, std::uint16_t sub, const Bytes& payload, std::uint32_t except)
{
    // Chair value 0 means empty, which is why an `except` of 0 leaves nobody out.
    for (std::uint32_t id : m_tables[table].chairs) {
        if (id == 0 || id == except)
            continue;
        if (User* mate = find(id))
            send(*mate, main, sub, payload);
    }
}

// Adds the user or gives a known one its new link, and hands back the link that was replaced (null
// when there was none) for the caller to deal with.
std::shared_ptr<Seat> Room::enter(const Player& player, std::shared_ptr<Seat> seat)
{
    // try_emplace leaves an existing record alone, so a returning user keeps its place while
    // player data and seat are renewed below.
    auto [it, added] = m_users.try_emplace(player.user_id);
    User& user = it->second;
    std::shared_ptr<Seat> replaced = std::move(user.seat);
    user.player = player;
    user.seat = std::move(seat);
    // The status from before the drop comes back, so a player who left mid-hand is Playing again.
    // Only the mates hear it here; the user's own record comes from send_logon_records.
    if (!added && user.place.status == UserStatus::Offline) {
        user.place.status = user.before_offline;
        to_table(user.place.table, cmd::kMainUser, cmd::kUserStatus,
            user_status(player.user_id, user.place.table, user.place.chair, user.place.status), player.user_id);
    }
    return replaced;
}

void Room::send_logon_records(std::uint32_t user_id)
{
    User* user = find(user_id);
    if (!user)
        return;
    send(*user, cmd::kMainUser, cmd::kUserEnter, user_enter(view_of(*user)));
    if (user->place.table == kNoTable)
        return;
    for (std::uint32_t id : m_tables[user->place.table].chairs) {
        if (id == 0 || id == user_id)
            continue;
        if (User* mate = find(id))
            send(*user, cmd::kMainUser, cmd::kUserEnter, user_enter(view_of(*mate)));
    }
}

void Room::leave(std::uint32_t user_id, const Seat* seat)
{
    User* user = find(user_id);
    // After enter has replaced a link, the old link's end still arrives here with the old seat. It
    // no longer matches, so the user stays on the new link.
    if (!user || user->seat.get() != seat)
        return;
    const Table* table = user->place.table != kNoTable ? &m_tables[user->place.table] : nullptr;
    // A running hand needs its players and a held table keeps its members, so only the link goes.
    // settle_if_over, unseat or a new enter deals with the record later.
    if (table && (table->game->playing() || table->held)) {
        user->seat.reset();
        user->before_offline = user->place.status;
        user->place.status = UserStatus::Offline;
        to_table(user->place.table, cmd::kMainUser, cmd::kUserStatus,
            user_status(user_id, user->place.table, user->place.chair, UserStatus::Offline), user_id);
        engine::log_format(engine::LogLevel::Info, "GAME: user %u offline, chair kept", user_id);
        return;
    }
    // The record is erased last, because unseat_user still reads the place and id from it.
    if (user->place.table != kNoTable)
        unseat_user(*user, UserStatus::Gone);
    m_users.erase(user_id);
}

// The caller must have found the chair empty and the user without a table: the chair and the place
// are overwritten unchecked.
void Room::seat_user(User& user, std::uint16_t table, std::uint16_t chair)
{
    std::uint32_t user_id = user.player.user_id;
    m_tables[table].chairs[chair] = user_id;
    user.place = { table, chair, UserStatus::Seated };
    // The newcomer learns its table-mates first, so its seat confirmation finds them there.
    for (std::uint32_t id : m_tables[table].chairs) {
        if (id == 0 || id == user_id)
            continue;
        if (User* mate = find(id))
            send(user, cmd::kMainUser, cmd::kUserEnter, user_enter(view_of(*mate)));
    }
    send(user, cmd::kMainUser, cmd::kUserStatus, user_status(user_id, table, chair, UserStatus::Seated));
    to_table(table, cmd::kMainUser, cmd::kUserEnter, user_enter(view_of(user)), user_id);
    engine::log_format(engine::LogLevel::Debug, "GAME: user %u sits at table %u chair %u", user_id, table, chair);
}

void Room::unseat_user(User& user, UserStatus now)
{
    // Table and id are copied first, since the place is reset before the messages go out.
    std::uint16_t table = user.place.table;
    std::uint32_t user_id = user.player.user_id;
    // With the chair already cleared, to_table no longer reaches the leaver, who therefore gets a
    // copy of its own below, unless it is Gone.
    m_tables[table].chairs[user.place.chair] = 0;
    user.place = { kNoTable, kNoChair, now == UserStatus::Gone ? UserStatus::Gone : UserStatus::Free };
    Bytes status = user_status(user_id, kNoTable, kNoChair, user.place.status);
    to_table(table, cmd::kMainUser, cmd::kUserStatus, status);
    if (now != UserStatus::Gone)
        send(user, cmd::kMainUser, cmd::kUserStatus, status);
}

void Room::sit(std::uint32_t user_id, const SitRequest& request)
{
    User* user = find(user_id);
    if (!user)
        return;
    // On such a server chairs are given through seat_at, so a client cannot choose one itself.
    if (m_settings.server_type == kServerTypePrivate) {
        engine::log_format(
            engine::LogLevel::Debug, "GAME: user %u: a sit request on a private-room server is ignored", user_id);
        return;
    }
    Place& place = user->place;
    if (place.status == UserStatus::Playing || place.status == UserStatus::Offline)
        return refuse(*user, kInGame, "游戏进行中，不能换座位");
    // kNoTable and kNoChair act as wildcards in a request, so the range check below leaves them
    // out.
    bool any_table = request.table == kNoTable;
    bool any_chair = request.chair == kNoChair;
    if ((!any_table && request.table >= m_tables.size()) || (!any_chair && request.chair >= m_settings.chair_count))
        return refuse(*user, kBadChair, "桌子或椅子不存在");
    if (place.table != kNoTable) {
        // Wildcards match the present seat: a user at table 2, chair 1 who asks for table 2 and
        // any chair stays there, and a Ready status is not lost.
        bool same = (any_table || request.table == place.table) && (any_chair || request.chair == place.chair);
        if (same) { // already there: confirm the seat again
            send(*user, cmd::kMainUser, cmd::kUserStatus, user_status(user_id, place.table, place.chair, place.status));
            return;
        }
    }
    // A named table makes the range one long: table 3 gives 3 to 3, while any table gives 0 to the
    // last.
    std::uint16_t first_table = any_table ? 0 : request.table;
    std::uint16_t last_table = any_table ? static_cast<std::uint16_t>(m_tables.size() - 1) : request.table;
    for (std::uint32_t t = first_table; t <= last_table; ++t) {
        Table& table = m_tables[t];
        if (table.game->playing() || table.held)
            continue;
        for (std::uint16_t c = 0; c < table.chairs.size(); ++c) {
            if ((!any_chair && c != request.chair) || table.chairs[c] != 0)
                continue;
            // The old chair is given up only once a new one is found, so a refused request leaves
            // the user where it was. It must go before seat_user overwrites the place.
            if (place.table != kNoTable)
                unseat_user(*user, UserStatus::Free);
            seat_user(*user, static_cast<std::uint16_t>(t), c);
            return;
        }
    }
    if (!any_table && !any_chair)
        return refuse(*user, kChairTaken, "这个座位已经有人了");
    refuse(*user, kNoFreeChair, "没有空座位了，请稍后再试");
}

void Room::stand(std::uint32_t user_id)
{
    User* user = find(user_id);
    if (!user)
        return;
    if (user->place.table == kNoTable) { // nothing to leave: tell the client where it is
        send(*user, cmd::kMainUser, cmd::kUserStatus, user_status(user_id, kNoTable, kNoChair, user->place.status));
        return;
    }
    // The game holds its players by chair, so nobody may get up until the hand is over.
    if (m_tables[user->place.table].game->playing())
        return refuse(*user, kInGame, "游戏进行中，不能离开座位");
    unseat_user(*user, UserStatus::Free);
}

void Room::ready(std::uint32_t user_id)
{
    User* user = find(user_id);
    // Only Seated moves on to Ready, so a repeated request, or one during a hand, does not try to
    // start the game again.
    if (!user || user->place.status != UserStatus::Seated)
        return;
    user->place.status = UserStatus::Ready;
    to_table(user->place.table, cmd::kMainUser, cmd::kUserStatus,
        user_status(user_id, user->place.table, user->place.chair, UserStatus::Ready));
    // The status is set and announced first: start_if_ready counts this user among the ready ones.
    start_if_ready(user->place.table);
}

void Room::start_if_ready(std::uint16_t table)
{
    Table& seats = m_tables[table];
    std::vector<SeatInfo> infos;
    // Every chair must be filled and Ready. An offline player's status is Offline, so a held table
    // waits until it is back.
    for (std::uint16_t c = 0; c < seats.chairs.size(); ++c) {
        User* user = seats.chairs[c] ? find(seats.chairs[c]) : nullptr;
        if (!user || user->place.status != UserStatus::Ready)
            return;
        infos.push_back({ c, user->player.user_id, user->player.master });
    }
    // Asked only when all chairs are ready, since a private room pays for its first hand here. A
    // false leaves the players Ready and the game untouched.
    if (seats.held && m_before_hand && !m_before_hand(table))
        return;
    std::vector<TableEvent> deal = seats.game->start(infos);
    // The players are playing before their tiles arrive.
    if (seats.game->playing()) {
        // Notes that a hand really began, so settle_if_over reports its end once.
        seats.in_hand = true;
        for (std::uint32_t id : seats.chairs) {
            User* user = find(id);
            user->place.status = UserStatus::Playing;
            to_table(table, cmd::kMainUser, cmd::kUserStatus,
                user_status(id, table, user->place.chair, UserStatus::Playing));
        }
    }
    // Also reached when the game did not begin to play: its events still go out, and the statuses
    // stay as they were.
    deliver(table, std::move(deal));
}

// Answers in a fixed order: the user's own record, the game status, then the scene if the game has
// one for this chair. Without a table the status is 0 and no scene follows.
void Room::game_option(std::uint32_t user_id)
{
    User* user = find(user_id);
    if (!user)
        return;
    send(*user, cmd::kMainUser, cmd::kUserEnter, user_enter(view_of(*user)));
    const Place& place = user->place;
    if (place.table == kNoTable) {
        send(*user, cmd::kMainFrame, cmd::kGameStatus, game_status(0, false));
        return;
    }
    const TableGame& game = *m_tables[place.table].game;
    send(*user, cmd::kMainFrame, cmd::kGameStatus, game_status(game.status(), place.status == UserStatus::Lookon));
    if (auto scene = game.scene(place.chair))
        send(*user, cmd::kMainFrame, cmd::kGameScene, *scene);
    if (m_settings.server_type == kServerTypeOrdinary && place.status == UserStatus::Seated)
        send(*user, cmd::kMainFrame, cmd::kUserReady, {});
}

// False means that the sender has no table or names a chair other than its own. True covers a
// message dropped for its rate too, so it does not prove delivery.
bool Room::talk(std::uint32_t user_id, const TalkHead& head, std::span<const std::uint8_t> payload,
    std::chrono::steady_clock::time_point now)
{
    User* user = find(user_id);
    if (!user || user->place.table == kNoTable || head.chair != user->place.chair)
        return false;
    // A token bucket: `talk_burst` at once, refilled at `talk_per_minute`.
    double burst = m_settings.talk_burst;
    // A negative allowance marks a bucket not filled yet. Tokens are taken only from 1 upwards, so
    // it cannot fall below 0 later. At 30 per minute, 4 seconds add 2 tokens, up to the burst.
    if (user->talk_allowance < 0)
        user->talk_allowance = burst;
    else
        user->talk_allowance = std::min(burst,
            user->talk_allowance
                + std::chrono::duration<double>(now - user->talk_counted).count() * m_settings.talk_per_minute / 60.0);
    // Moved on for dropped messages too: the time up to `now` is already in the allowance and
    // would otherwise be counted twice.
    user->talk_counted = now;
    if (user->talk_allowance < 1) {
        engine::log_format(engine::LogLevel::Info, "GAME: user %u talks too often; a message is dropped", user_id);
        return true;
    }
    user->talk_allowance -= 1;
    to_table(user->place.table, cmd::kMainFrame, cmd::kTableTalk, Bytes(payload.begin(), payload.end()), user_id);
    return true;
}

void Room::game_request(std::uint32_t user_id, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    User* user = find(user_id);
    if (!user || user->place.table == kNoTable) {
        engine::log_format(
            engine::LogLevel::Debug, "GAME: user %u: game request %u away from a table ignored", user_id, sub);
        return;
    }
    std::uint16_t table = user->place.table;
    // The chair comes from the user's place here, not from the payload, so a request acts for the
    // sender's own chair only. The events go out before the check, so the table sees the hand's
    // last messages before the Seated statuses.
    deliver(table, m_tables[table].game->apply(user->place.chair, sub, payload));
    settle_if_over(table);
}

// The way in for events that come from outside a player's request; they get the same end-of-hand
// check as game_request.
void Room::table_events(std::uint16_t table, std::vector<TableEvent> events)
{
    if (table >= m_tables.size())
        return;
    deliver(table, std::move(events));
    settle_if_over(table);
}

void Room::resume(std::uint32_t user_id)
{
    User* user = find(user_id);
    if (!user || user->place.table == kNoTable || user->place.status == UserStatus::Lookon)
        return;
    // Sent to this user alone, whatever chair the event names, so the mates do not see the replay.
    for (const TableEvent& event : m_tables[user->place.table].game->resumed(user->place.chair))
        send(*user, event.main, event.sub, event.payload);
}

const Player* Room::player(std::uint32_t user_id) const
{
    auto it = m_users.find(user_id);
    return it == m_users.end() ? nullptr : &it->second.player;
}

// Runs after each request, not just at the end of a hand, so it must do no harm when nothing has
// changed: it returns while the game plays, and otherwise touches only players still Playing or
// Offline.
void Room::settle_if_over(std::uint16_t table)
{
    Table& seats = m_tables[table];
    if (seats.game->playing())
        return;
    std::vector<std::uint32_t> ids = seats.chairs; // a leaving player changes the chairs
    for (std::uint32_t id : ids) {
        User* user = id ? find(id) : nullptr;
        if (!user)
            continue;
        if (user->place.status == UserStatus::Offline) {
            // Kept for the hand only: at an ordinary table it goes now, in a private room it stays.
            if (!seats.held) {
                unseat_user(*user, UserStatus::Gone);
                m_users.erase(id);
                continue;
            }
            // enter restores this status, so without the change a member coming back after the
            // hand would be Playing with no hand running.
            if (user->before_offline == UserStatus::Playing)
                user->before_offline = UserStatus::Seated;
        }
        if (user->place.status != UserStatus::Playing)
            continue;
        user->place.status = UserStatus::Seated;
        to_table(
            table, cmd::kMainUser, cmd::kUserStatus, user_status(id, table, user->place.chair, UserStatus::Seated));
    }
    if (seats.in_hand) {
        // Cleared before the hook is called, so if the hook leads back here the same hand is not
        // reported twice.
        seats.in_hand = false;
        if (seats.held && m_hand_over)
            m_hand_over(table);
    }
}

// Puts a member back in its chair without a link. It counts as Offline until enter finds the
// record and makes it Seated. A taken chair, a place out of range or a user already known changes
// nothing and answers false.
bool Room::restore_seat(const Player& player, std::uint16_t table, std::uint16_t chair)
{
    if (table >= m_tables.size() || chair >= m_tables[table].chairs.size() || m_tables[table].chairs[chair] != 0
        || m_users.contains(player.user_id))
        return false;
    User& user = m_users[player.user_id];
    user.player = player;
    user.place = { table, chair, UserStatus::Offline };
    user.before_offline = UserStatus::Seated;
    m_tables[table].chairs[chair] = player.user_id;
    return true;
}

void Room::on_hand(std::function<bool(std::uint16_t)> before, std::function<void(std::uint16_t)> over)
{
    m_before_hand = std::move(before);
    m_hand_over = std::move(over);
}

void Room::abandon_hand(std::uint16_t table)
{
    Table& seats = m_tables[table];
    if (!seats.game->playing())
        return;
    seats.game = m_games(table); // the old game's clock goes with it
    seats.in_hand = false; // no hand is over: nothing is scored
    // With in_hand cleared, this only puts the statuses back and does not call the hand-over hook.
    // Once the new game reports no hand, Playing members become Seated.
    settle_if_over(table);
}

void Room::deliver(std::uint16_t table, std::vector<TableEvent> events)
{
    const Table& seats = m_tables[table];
    // Events form the outer loop, so each player gets its own in the order the game gave them.
    for (const TableEvent& event : events) {
        for (std::uint16_t c = 0; c < seats.chairs.size(); ++c) {
            if (event.chair != TableEvent::kEveryChair && event.chair != c)
                continue;
            if (User* user = seats.chairs[c] ? find(seats.chairs[c]) : nullptr)
                send(*user, event.main, event.sub, event.payload);
        }
    }
}

} // namespace kqsrv::game

namespace kqsrv::game {

// The lowest table that is neither held nor occupied. A held table does not count even with all
// its chairs empty, as it still belongs to a room.
std::optional<std::uint16_t> Room::empty_table() const
{
    for (std::size_t t = 0; t < m_tables.size(); ++t) {
        const Table& table = m_tables[t];
        if (!table.held
            && std::all_of(table.chairs.begin(), table.chairs.end(), [](std::uint32_t id) { return id == 0; }))
            return static_cast<std::uint16_t>(t);
    }
    return std::nullopt;
}

void Room::hold_table(std::uint16_t table, bool held)
{
    if (table < m_tables.size())
        m_tables[table].held = held;
}

// Seats the user in the first free chair. A user already there gets its seat confirmed and true;
// one at another table gets false, so the caller has to unseat it first.
bool Room::seat_at(std::uint32_t user_id, std::uint16_t table)
{
    User* user = find(user_id);
    if (!user || table >= m_tables.size())
        return false;
    if (user->place.table == table) {
        send(*user, cmd::kMainUser, cmd::kUserStatus,
            user_status(user_id, table, user->place.chair, user->place.status));
        return true;
    }
    if (user->place.table != kNoTable)
        return false;
    const std::vector<std::uint32_t>& chairs = m_tables[table].chairs;
    // Chairs 7, 0, 9, 0 give chair 1.
    auto free = std::find(chairs.begin(), chairs.end(), 0u);
    if (free == chairs.end())
        return false;
    seat_user(*user, table, static_cast<std::uint16_t>(free - chairs.begin()));
    return true;
}

void Room::unseat(std::uint32_t user_id)
{
    User* user = find(user_id);
    if (!user || user->place.table == kNoTable)
        return;
    // Read before unseat_user overwrites the status. An offline user has no link whose end could
    // remove it through leave, so its record is erased here.
    bool offline = user->place.status == UserStatus::Offline;
    unseat_user(*user, offline ? UserStatus::Gone : UserStatus::Free);
    if (offline)
        m_users.erase(user_id);
}

// A copy that includes offline members, so the caller can unseat users while going through it.
std::vector<std::uint32_t> Room::users_at(std::uint16_t table) const
{
    std::vector<std::uint32_t> users;
    if (table < m_tables.size()) {
        for (std::uint32_t id : m_tables[table].chairs) {
            if (id != 0)
                users.push_back(id);
        }
    }
    return users;
}

void Room::send_to(std::uint32_t user_id, std::uint16_t main, std::uint16_t sub, const Bytes& payload)
{
    if (User* user = find(user_id))
        send(*user, main, sub, payload);
}

void Room::send_to_table(std::uint16_t table, std::uint16_t main, std::uint16_t sub, const Bytes& payload)
{
    // to_table indexes the tables unchecked, so a table number from outside, kNoTable included, is
    // tested here.
    if (table < m_tables.size())
        to_table(table, main, sub, payload);
}

} // namespace kqsrv::game
