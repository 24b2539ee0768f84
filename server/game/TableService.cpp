/*
 * Connects the rules tables to the room, the private rooms, the bots and the store of finished
 * hands. All tables made by factory() share one TableHooks: the constructor gives it the timers,
 * play settings and seeds, and bind() adds event delivery, the rules of each hand and the
 * end-of-hand report. bind() has to run before a hand starts or a bot is added, since both rely on
 * what it sets. A finished hand is scored in its private room, if it has one, and then handed to
 * m_writer with its replay.
 */
#include "server/game/TableService.h"

#include "server/game/BotPlayer.h"
#include "server/game/PrivateRooms.h"
#include "server/game/rules/ActionLogCodec.h"
#include "server/game/rules/ReplayRecord.h"
#include "server/logon/GbkText.h"

#include "engine/core/Log.h"

#include <ctime>

namespace kqsrv::game {

namespace {

// Bots' user ids: far above any account the logon store hands out.
constexpr std::uint32_t kFirstBotId = 0xF0000000u;

// A configured seed makes the sequence of wall seeds repeatable. Otherwise two 32-bit draws are
// joined, the first as the high half: 1 and 2 give 0x0000000100000002.
std::uint64_t wall_seed(const TablePlay& play)
{
    if (play.seed)
        return *play.seed;
    std::random_device device; // the operating system's random source
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

tagRecordTime record_time_now()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    tagRecordTime time;
    // tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    time.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    time.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    time.wDay = static_cast<std::uint16_t>(local.tm_mday);
    time.wHour = static_cast<std::uint16_t>(local.tm_hour);
    time.wMinute = static_cast<std::uint16_t>(local.tm_min);
    time.wSecond = static_cast<std::uint16_t>(local.tm_sec);
    return time;
}

} // namespace

// The timers post through a reference to server, which must therefore outlive them. Bot delays use
// m_bot_pace, not m_walls, so they never shift the walls of a fixed seed.
TableService::TableService(const GameSettings& settings, Server& server, std::shared_ptr<LogonStore> store)
    : m_settings(settings)
    , m_writer(std::make_unique<HandWriter>(std::move(store), settings.server_id))
    , m_timers(std::make_unique<LoopTimers>([&server](std::function<void()> f) { server.post(std::move(f)); }))
    , m_hooks(std::make_shared<TableHooks>())
    , m_walls(wall_seed(settings.play))
    , m_bot_pace(std::random_device {}())
{
    if (settings.play.seed)
        engine::log_format(
            engine::LogLevel::Info, "GAME: walls from seed %llu", static_cast<unsigned long long>(*settings.play.seed));
    // Tables reach the timers through this raw pointer, even in their destructor, so they must be
    // destroyed before this service.
    m_hooks->timers = m_timers.get();
    m_hooks->play = settings.play;
    m_hooks->next_seed = [this] { return static_cast<std::uint32_t>(m_walls()); };
    // Encoded here, on the loop, so each log is the table's state at that step exactly.
    m_hooks->progress = [this](std::uint16_t table, const kqmj::rules::ActionLog& log) {
        m_writer->keep(table, kqmj::rules::encode_action_log(log));
    };
    m_hooks->abandoned = [this](std::uint16_t table) { m_writer->drop(table); };
}

TableService::~TableService()
{
    // The bots were built on *m_timers, so they are let go while it still exists.
    m_bots.clear();
    m_timers.reset(); // its thread posts nothing more
}

TableGameFactory TableService::factory()
{
    // The tables share the hooks object rather than a copy, so one made before bind() still sees
    // what bind() sets.
    std::shared_ptr<const TableHooks> hooks = m_hooks;
    return [hooks](std::uint16_t table) { return std::make_unique<RulesTable>(table, hooks); };
}

void TableService::bind(Room& room, PrivateRooms* rooms, std::function<void()> changed)
{
    m_room = &room;
    m_private = rooms;
    m_hooks->push = [this, changed = std::move(changed)](std::uint16_t table, std::vector<TableEvent> events) {
        m_room->table_events(table, std::move(events));
        if (changed)
            changed();
    };
    m_hooks->config_of = [this](std::uint16_t table) {
        if (m_private) {
            if (auto held = m_private->at_table(table))
                return kqmj::rules::table_config(m_settings.play.variant, held->rules, held->options);
        }
        // Tables without a private room play with rule word 0 and default options; the variant is
        // the server's in both cases.
        return kqmj::rules::table_config(m_settings.play.variant, 0, {});
    };
    m_hooks->hand_over = [this](std::uint16_t table, const std::array<std::uint32_t, kqmj::rules::kSeats>& users,
                             const kqmj::rules::HandResult& result, const kqmj::rules::ActionLog&) {
        // Scoring comes first because write_hand() reads the hand count and totals back from the
        // private room; the other way round they would lack this hand.
        if (m_private)
            m_private->hand_scored(table, result.total, result.stats);
        write_hand(table, users, result);
    };
}

void TableService::room_created(std::uint32_t owner)
{
    if (!m_settings.play.bots || !m_private)
        return;
    auto number = m_private->room_of(owner);
    if (!number)
        return;
    std::uint32_t room = *number;
    m_timers->after(*m_settings.play.bots, [this, room] { fill_with_bots(room); });
}

// Adds bots until one fails to join, at most chair_count of them. With four chairs and one player
// seated, three bots join, and the fourth finds no place, leaves and ends the loop.
void TableService::fill_with_bots(std::uint32_t number)
{
    // The room may be gone or full by now; a bot that cannot join leaves again.
    for (int chair = 0; chair < m_settings.chair_count; ++chair) {
        // The counter moves on even for a bot that then fails to join, so its id is not handed out
        // again.
        std::uint32_t id = kFirstBotId + ++m_next_bot;
        Player player;
        player.user_id = id;
        player.game_id = id;
        player.nickname = "机器人" + std::to_string(m_next_bot);
        auto bot = std::make_shared<BotPlayer>(
            id, *m_room, *m_timers,
            [this] {
                std::uniform_int_distribution<long long> pace(
                    m_settings.play.bot_delay_low.count(), m_settings.play.bot_delay_high.count());
                return std::chrono::milliseconds(pace(m_bot_pace));
            },
            [this](std::uint16_t table) { return m_hooks->config_of(table).variant; });
        // The bot enters first because the room seats only players it knows. Whether the join
        // worked is read back through room_of(), which also covers a room that no longer exists.
        m_room->enter(player, bot);
        m_private->join(id, static_cast<std::int32_t>(number));
        if (m_private->room_of(id) != number) {
            m_room->leave(id, bot.get());
            break;
        }
        m_bots.emplace(id, bot);
        engine::log_format(engine::LogLevel::Info, "GAME: room %u: bot %u takes a chair", number, id);
        m_room->ready(id);
    }
}

void TableService::write_hand(std::uint16_t table, const std::array<std::uint32_t, kqmj::rules::kSeats>& users,
    const kqmj::rules::HandResult& result)
{
    // A private room's hands go into one record; the hand has been scored, so its count and the
    // running totals include it. Other tables keep a record per hand.
    FinishedRoom room;
    std::optional<PrivateRooms::TableRoom> held;
    if (m_private)
        held = m_private->at_table(table);
    if (held) {
        room.room_num = static_cast<int>(held->number);
        // The server id keeps equal room numbers on different servers apart: server 3, room 123456
        // gives "3:123456".
        room.room_key = std::to_string(m_settings.server_id) + ":" + std::to_string(held->number);
        // The count already includes this hand, so the first one reads 1, not 0.
        room.first_hand = held->hands_played <= 1;
    }
    room.played = record_time_now();
    std::array<kqmj::rules::ReplayPlayer, kqmj::rules::kSeats> replay_players {};
    FinishedHand hand;
    hand.played = room.played;
    for (std::size_t c = 0; c < users.size(); ++c) {
        // A player no longer in the room is still recorded with id and scores, but with an empty
        // nickname.
        const Player* player = m_room->player(users[c]);
        std::string nickname = player ? player->nickname : std::string();
        int score = static_cast<int>(result.total[c]);
        // In a private room the total is the running one: 20 before a hand of -5 gives total 15
        // and score -5. At other tables both are -5.
        int total = held && c < held->scores.size() ? held->scores[c] : score;
        room.players.push_back({ users[c], nickname, total });
        hand.scores.push_back(score);
        // The replay takes the nickname in GBK, while room.players above keeps it in UTF-8.
        replay_players[c] = { users[c], text::to_gbk(nickname) };
    }
    KQMJGameRecord record = kqmj::rules::game_record(result.replay, replay_players);
    // Has to fill hand.replay before the hand is moved into the room record.
    record.StreamValue(hand.replay, true);
    room.hands.push_back(std::move(hand));
    m_writer->write(table, std::move(room));
}

} // namespace kqsrv::game
