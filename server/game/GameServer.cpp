/*
 * Wires a game server together and turns each client packet into calls on the room, the table
 * service and, on a private-room server, the private rooms. create builds everything before the
 * network starts: kept rooms first, then the hooks between tables and rooms, then kept hands, then
 * the packet handlers. Each handler looks up the sender's link, checks the payload and passes on
 * the user id stored at logon. A handler that answers false closes the link, and true keeps it.
 * m_links and m_room are worked on by the loop thread, so a password check done on a worker posts
 * its outcome back there.
 */
#include "server/game/GameServer.h"

#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"
#include "server/game/RemoteSeat.h"
#include "server/logon/PasswordHash.h"
#include "server/logon/PasswordWorkers.h"

#include "engine/core/Log.h"

#include <cstdarg>
#include <random>

namespace kqsrv::game {

namespace {

// Logs why a link is closed, with the peer's address, and answers false (which closes it).
bool refuse(Session& session, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool refuse(Session& session, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    refuse_session(session, "GAME", format, args);
    va_end(args);
    return false;
}

} // namespace

// The initialisers run in the order the members are declared in, and they rely on it: the table
// service needs the settings and the server, and the room takes its factory from the table service
// when the caller gave no games. No handler is registered here; create does that once the rooms
// and hands are back.
GameServer::GameServer(
    GameSettings settings, std::shared_ptr<LogonStore> store, std::unique_ptr<Server> server, TableGameFactory games)
    : m_settings(std::move(settings))
    , m_store(std::move(store))
    , m_server(std::move(server))
    , m_tables(std::make_unique<TableService>(m_settings, *m_server, m_store))
    , m_room(m_settings, games ? std::move(games) : m_tables->factory())
    , m_workers(std::make_unique<PasswordWorkers>(m_settings.hash_threads))
{
}

GameServer::~GameServer()
{
    // The loop thread calls into this object: it must be gone before the members are.
    m_server->stop();
}

// Each failure returned from here leaves no half-built server behind: once the object exists, the
// unique_ptr destroys it, and the destructor stops the network.
engine::Result<std::unique_ptr<GameServer>> GameServer::create(
    GameSettings settings, std::shared_ptr<LogonStore> store, ServerConfig network, TableGameFactory games)
{
    if (!store)
        return engine::Error::with_message("GAME: no logon store to check players against");
    // Only a name left at its default is replaced, so a caller that picked its own name keeps it.
    if (network.name == ServerConfig {}.name)
        network.name = "game";
    // These values must be read before settings is moved into the constructor below.
    network.heartbeat_interval = settings.heartbeat_interval;
    network.silence_timeout = settings.silence_timeout;
    network.write_loops = settings.write_loops;
    auto server = TRY(Server::create(std::move(network)));
    std::unique_ptr<GameServer> game(
        new GameServer(std::move(settings), std::move(store), std::move(server), std::move(games)));
    // On any other server type m_private stays null, and the handlers test for that.
    if (game->m_settings.server_type == kServerTypePrivate) {
        // The generator is shared because std::function copies its callable: copies of the
        // callback then go on drawing from one sequence instead of each repeating it.
        auto random = std::make_shared<std::mt19937>(std::random_device {}());
        PrivateRooms::Services services;
        services.random = [random] { return (*random)(); };
        // The callbacks hold their own shared_ptr to the store, so it lives as long as they do. A
        // store error is logged and counts as cards not taken, the same answer as a plain refusal
        // by the store.
        services.take_cards = [store = game->m_store](std::uint32_t user_id, std::int64_t cards) {
            auto taken = store->take_room_cards(user_id, cards);
            if (taken.is_error())
                engine::log_format(engine::LogLevel::Error, "GAME: cannot take room cards of user %u: %s", user_id,
                    taken.error().message.c_str());
            return !taken.is_error() && taken.value();
        };
        // The timers belong to m_tables, which is declared before m_private and so destroyed after
        // it; the reference held by the two callbacks stays valid for as long as the private rooms
        // exist.
        LoopTimers& timers = game->m_tables->timers();
        services.after = [&timers](std::chrono::milliseconds delay, std::function<void()> callback) {
            return timers.after(delay, std::move(callback));
        };
        services.cancel = [&timers](std::uint64_t id) { timers.cancel(id); };
        std::uint16_t server_id = game->m_settings.server_id;
        // Keeping a room has no way to report failure to the private rooms: an error is logged and
        // play goes on with the state in memory.
        services.keep = [store = game->m_store, server_id](std::uint32_t number, const Bytes& state) {
            if (auto kept = store->keep_private_room({ server_id, number, state }); kept.is_error())
                engine::log_error(kept.error().message);
        };
        services.drop = [store = game->m_store, server_id](std::uint32_t number) {
            if (auto dropped = store->drop_private_room(server_id, number); dropped.is_error())
                engine::log_error(dropped.error().message);
        };
        game->m_private = std::make_unique<PrivateRooms>(game->m_settings, game->m_room, std::move(services));
        // A failure to read the kept rooms ends create with that error, while a failure to read
        // the running hands further down is only logged.
        TRY(game->restore_rooms());
        if (!game->m_private->number_range())
            engine::log_format(engine::LogLevel::Warning,
                "GAME: server id %u gives no six-digit room numbers (at most 89): no rooms can be made",
                game->m_settings.server_id);
    }
    // The hook holds a plain pointer because the unique_ptr is moved out to the caller. The object
    // itself does not move, so the pointer stays right.
    GameServer* part = game.get();
    game->m_tables->bind(game->m_room, game->m_private.get(), [part] { part->update_online(); });
    // This has to come after restore_rooms: a hand whose room is not back yet would be taken for a
    // lost one and dropped from the store.
    game->restore_hands();
    game->register_handlers();
    engine::log_format(engine::LogLevel::Info, "GAME: server %u, type %u, kind %u: %u tables of %u chairs",
        game->m_settings.server_id, game->m_settings.server_type, game->m_settings.kind_id,
        game->m_settings.table_count, game->m_settings.chair_count);
    return game;
}

// Reads this server's rooms from the store, hands their number and state to the private rooms, and
// gives them a lookup that turns a user id into a Player. No kept rooms is a normal outcome and
// logs nothing.
engine::Result<void> GameServer::restore_rooms()
{
    auto kept = TRY(m_store->kept_private_rooms(m_settings.server_id));
    std::vector<std::pair<std::uint32_t, Bytes>> states;
    for (KeptPrivateRoom& room : kept)
        states.emplace_back(room.number, std::move(room.state));
    // A store error and a missing account give the same answer here, no player; the error itself
    // is not logged.
    std::size_t restored = m_private->restore(states, [this](std::uint32_t user_id) -> std::optional<Player> {
        auto account = m_store->find_account(user_id);
        if (account.is_error() || !account.value())
            return std::nullopt;
        return player_of(*account.value());
    });
    if (restored)
        engine::log_format(engine::LogLevel::Info, "GAME: %zu private rooms kept from before", restored);
    return {};
}

// Each hand stands alone: one that cannot go on is dropped and the loop moves to the next. If the
// list cannot be read at all, nothing is dropped, so the hands stay in the store.
void GameServer::restore_hands()
{
    auto running = m_store->running_hands(m_settings.server_id);
    if (running.is_error()) {
        engine::log_format(
            engine::LogLevel::Error, "GAME: the running hands could not be read: %s", running.error().message.c_str());
        return;
    }
    for (const RunningHand& hand : running.value()) {
        if (m_room.restore_hand(hand.table, hand.log)) {
            engine::log_format(engine::LogLevel::Info, "GAME: table %u: the running hand goes on", hand.table);
            continue;
        }
        // Its room is gone or a chair of it cannot come back: nobody can finish it.
        engine::log_format(
            engine::LogLevel::Warning, "GAME: table %u: the kept running hand cannot go on: dropped", hand.table);
        // Without this the same hand would be read and given up again at the next start.
        if (auto dropped = m_store->drop_running_hand(m_settings.server_id, hand.table); dropped.is_error())
            engine::log_format(
                engine::LogLevel::Error, "GAME: table %u: %s", hand.table, dropped.error().message.c_str());
    }
}

// Requests with a fixed main and sub pair go through the table below, and game messages go through
// the unhandled hook because their sub codes belong to the game. A new request needs a handler
// with the Method signature and one row in the table.
void GameServer::register_handlers()
{
    using Method = bool (GameServer::*)(Session&, const Packet&);
    struct Route {
        std::uint16_t main;
        std::uint16_t sub;
        Method method;
    };
    static constexpr Route routes[] = {
        { cmd::kMainLogon, cmd::kLogonUser, &GameServer::on_logon },
        { cmd::kMainUser, cmd::kSitDown, &GameServer::on_sit },
        { cmd::kMainUser, cmd::kStandUp, &GameServer::on_stand },
        { cmd::kMainFrame, cmd::kGameOption, &GameServer::on_game_option },
        { cmd::kMainFrame, cmd::kUserReady, &GameServer::on_ready },
        { cmd::kMainFrame, cmd::kTableTalk, &GameServer::on_talk },
        { cmd::kMainPrivate, cmd::kCreatePrivate, &GameServer::on_create_private },
        { cmd::kMainPrivate, cmd::kJoinPrivate, &GameServer::on_join_private },
        { cmd::kMainPrivate, cmd::kPrivateAgain, &GameServer::on_private_again },
        { cmd::kMainPrivate, cmd::kPrivateDismiss, &GameServer::on_dismiss_vote },
    };
    for (const Route& route : routes) {
        Method method = route.method;
        // The handler pointer is captured by value, so the callback does not depend on the loop
        // variable. follow_table runs after the handler because the handler may just have seated
        // the player. A logon checked on a worker completes after this call has returned, so that
        // link joins its table's group with its next routed request.
        m_server->on(route.main, route.sub, [this, method](Session& session, const Packet& packet) {
            bool accepted = (this->*method)(session, packet);
            follow_table(session);
            return accepted;
        });
    }
    // Anything that is neither in the table nor a game message closes the link, whether or not the
    // player has logged on.
    m_server->on_unhandled([this](Session& session, const Packet& packet) {
        if (packet.main == cmd::kMainGame)
            return on_game(session, packet);
        return refuse(session, "no such request (%u, %u)", packet.main, packet.sub);
    });
    // The entry is made when the link opens, in the AwaitingLogon state, so on_logon can demand
    // that it exists.
    m_server->on_open([this](Session& session) { m_links.try_emplace(session.id()); });
    m_server->on_close([this](Session& session) { on_closed(session); });
}

void GameServer::follow_table(Session& session)
{
    // A table's players share a write loop: what one turn sends them goes out in order.
    Link* link = in_service(session);
    if (!link)
        return;
    // A player without a table keeps whatever group the link had before. Groups are the table
    // number plus one: table 0 uses group 1, table 7 group 8.
    auto place = m_room.place_of(link->user_id);
    if (place && place->table != kNoTable)
        session.set_write_group(static_cast<std::uint64_t>(place->table) + 1);
}

// The pointer stays valid until that link's entry is erased: an unordered_map does not move its
// elements when others are added. Code that runs later, such as a posted job, must look the id up
// again.
GameServer::Link* GameServer::find_link(SessionId id)
{
    auto it = m_links.find(id);
    return it == m_links.end() ? nullptr : &it->second;
}

// A link in the Checking state does not count, so a client that sends table requests before its
// logon is answered gets its link closed.
GameServer::Link* GameServer::in_service(Session& session)
{
    Link* link = find_link(session.id());
    return link && link->state == Link::State::InService ? link : nullptr;
}

// Runs the cheap checks first and the slow password hash last. Once the link is in Checking, the
// refusals below return true although the logon failed: refuse_logon sends the reason and closes
// the link itself, whereas false would close it without that answer.
bool GameServer::on_logon(Session& session, const Packet& packet)
{
    Link* link = find_link(session.id());
    if (!link || link->state != Link::State::AwaitingLogon)
        return refuse(session, "a second logon on one link");
    auto request = read_logon(packet.payload);
    if (!request)
        return refuse(session, "a logon request of %zu bytes (or an unterminated password)", packet.payload.size());
    // Set before anything is answered or queued, so a second logon arriving during the check is
    // refused and one link has at most one check running.
    link->state = Link::State::Checking;
    SessionId id = session.id();
    // The kind is tested before the versions, so a request wrong in both gets kWrongKind.
    if (request->kind_id != m_settings.kind_id) {
        refuse_logon(id, kWrongKind, "这个房间不是这个游戏的");
        return true;
    }
    if (request->plaza_version != kPlazaVersion || request->game_version != kGameVersion) {
        refuse_logon(id, kWrongVersion, "游戏版本不对，请更新后再进入");
        return true;
    }
    auto found = m_store->find_account(request->user_id);
    std::optional<std::string> stored;
    // The hash is fetched only for an account that exists. An error from this second read is put
    // into found, so the one test below handles both reads; stored stays empty when there is no
    // account or no hash, and both end as kUnknownUser.
    if (!found.is_error() && found.value()) {
        auto hash = m_store->password_hash(request->user_id);
        if (hash.is_error())
            found = hash.release_error();
        else
            stored = hash.release_value();
    }
    if (found.is_error()) {
        engine::log_error(found.error().message);
        refuse_logon(id, kBusy, "服务器繁忙，请稍后再试");
        return true;
    }
    if (!found.value() || !stored) {
        refuse_logon(id, kUnknownUser, "没有这个用户，请重新登录");
        return true;
    }
    // A password checked a moment ago (the sign-in that came before, a reconnect) needs no second
    // slow check.
    if (m_store->verified_passwords().matches(request->user_id, *stored, request->password)) {
        complete_logon(id, *found.value());
        return true;
    }
    // Written by the worker and read by the job it posts afterwards. Shared ownership keeps it
    // alive after on_logon has returned.
    auto verified = std::make_shared<bool>(false);
    // The job takes the link's id and copies of the data, not the Link or the Session, as either
    // may be gone by the time the hash is done.
    m_workers->run([this, id, verified, password = std::move(request->password), stored = std::move(*stored),
                       account = std::move(*found.value())] {
        *verified = verify_password(password, stored);
        if (*verified)
            m_store->verified_passwords().remember(account.user_id, stored, password);
        // Back to the loop thread, because both outcomes change links and rooms.
        m_server->post([this, id, verified, account] {
            if (!find_link(id))
                return; // the client left meanwhile
            if (*verified)
                complete_logon(id, account);
            else
                refuse_logon(id, kWrongPassword, "密码错误，请重新登录");
        });
    });
    return true;
}

// The link is left in Checking, so nothing more it sends is served while the refusal goes out. The
// text is given in UTF-8 and converted by code_text.
void GameServer::refuse_logon(SessionId id, std::int32_t code, const char* utf8)
{
    engine::log_format(engine::LogLevel::Info, "GAME: session %llu: logon refused (%d): %s",
        static_cast<unsigned long long>(id), code, utf8);
    m_server->send(id, cmd::kMainLogon, cmd::kLogonFailure, code_text(code, utf8));
    m_server->close(id); // after the refusal has gone out
}

// Used for a fresh logon and for players of restored rooms, so both carry the same data. The
// master flag comes from the server's settings and not from the account.
Player GameServer::player_of(const Account& account) const
{
    Player player;
    player.user_id = account.user_id;
    player.game_id = account.game_id;
    player.face_id = account.face_id;
    player.gender = account.gender;
    player.score = account.score;
    player.insure = account.insure;
    player.nickname = account.nickname;
    player.master = m_settings.master_user_ids.contains(account.user_id);
    return player;
}

// Reached with a cached password directly from on_logon, or from the job a worker posted; in both
// cases the link still exists. The seat is entered into the room before anything is sent, and an
// older link of the same user is shut before the new one gets its answers.
void GameServer::complete_logon(SessionId id, const Account& account)
{
    Link& link = m_links[id];
    link.state = Link::State::InService;
    link.user_id = account.user_id;
    link.seat = std::make_shared<RemoteSeat>(*m_server, id, account.user_id);

    Player player = player_of(account);
    // enter hands back the seat that was there before. A null one, or one that is not a
    // RemoteSeat, makes the cast null and there is no link to close.
    std::shared_ptr<Seat> replaced = m_room.enter(player, link.seat);
    if (auto* old = dynamic_cast<RemoteSeat*>(replaced.get())) {
        engine::log_format(engine::LogLevel::Info, "GAME: user %u logged on again; session %llu replaced",
            account.user_id, static_cast<unsigned long long>(old->session()));
        if (Link* old_link = find_link(old->session()))
            old_link->state = Link::State::AwaitingLogon; // its close must not touch the player
        m_server->send(old->session(), cmd::kMainSystem, cmd::kSystemMessage,
            system_message(message_type::kCloseRoom, "你的账号已在别处登录"));
        m_server->close(old->session());
    }
    update_online();

    std::uint32_t right = player.master ? kRightMaster : 0;
    // These go out in a fixed order: success, configuration, its end mark, the room's records,
    // then the finish. A private room's prompt follows only after the finish.
    m_server->send(id, cmd::kMainLogon, cmd::kLogonSuccess, logon_success(right, 0));
    m_server->send(id, cmd::kMainConfig, cmd::kConfigServer,
        config_server(m_settings.table_count, m_settings.chair_count, m_settings.server_type, 0));
    m_server->send(id, cmd::kMainConfig, cmd::kConfigFinish);
    m_room.send_logon_records(account.user_id);
    m_server->send(id, cmd::kMainLogon, cmd::kLogonFinish);
    if (m_private)
        m_private->prompt(account.user_id);
    engine::log_format(engine::LogLevel::Info, "GAME: user %u logged on from session %llu", account.user_id,
        static_cast<unsigned long long>(id));
}

// Only a request that cannot be read closes the link. What the room makes of a readable one does
// not change the answer, so a sit that comes to nothing keeps the player connected.
bool GameServer::on_sit(Session& session, const Packet& packet)
{
    Link* link = in_service(session);
    if (!link)
        return refuse(session, "a sit request before the logon");
    auto request = read_sit(packet.payload);
    if (!request)
        return refuse(session, "a sit request of %zu bytes", packet.payload.size());
    m_room.sit(link->user_id, *request);
    return true;
}

bool GameServer::on_stand(Session& session, const Packet& packet)
{
    Link* link = in_service(session);
    if (!link)
        return refuse(session, "a stand-up request before the logon");
    // The content is checked for form only: who stands up is decided by the link, not by the table
    // or chair the client names.
    if (!read_stand(packet.payload))
        return refuse(session, "a stand-up request of %zu bytes", packet.payload.size());
    m_room.stand(link->user_id);
    return true;
}

// The client's option values are not used further; the request serves as the sign that its game
// view is up. The order counts: the seat is marked first, then the room answers, then the private
// room's information goes out, and the hand is resumed last.
bool GameServer::on_game_option(Session& session, const Packet& packet)
{
    Link* link = in_service(session);
    if (!link)
        return refuse(session, "a game option before the logon");
    if (!read_game_option(packet.payload))
        return refuse(session, "a game option of %zu bytes", packet.payload.size());
    link->seat->set_game_ready();
    m_room.game_option(link->user_id);
    if (m_private)
        m_private->send_room_info(link->user_id);
    m_room.resume(link->user_id);
    return true;
}

bool GameServer::on_ready(Session& session, const Packet& packet)
{
    Link* link = in_service(session);
    if (!link)
        return refuse(session, "a ready before the logon");
    // A ready carries no data, so even one byte makes it malformed.
    if (!packet.payload.empty())
        return refuse(session, "a ready of %zu bytes", packet.payload.size());
    m_room.ready(link->user_id);
    return true;
}

bool GameServer::on_talk(Session& session, const Packet& packet)
{
    Link* link = in_service(session);
    if (!link)
        return refuse(session, "table talk before the logon");
    auto head = read_talk(packet.payload);
    if (!head)
        return refuse(session, "table talk of %zu bytes that does not hold together", packet.payload.size());
    // The whole payload goes along because the head holds only the first two bytes. The time comes
    // from the steady clock, which does not jump when the system time is changed. Unlike a sit,
    // talk the room turns down closes the link.
    if (!m_room.talk(link->user_id, *head, packet.payload, std::chrono::steady_clock::now()))
        return refuse(session, "table talk for chair %u from a player not in it", head->chair);
    return true;
}

// Serves every sub code under the game's main code. The two option codes are caught here and do
// not reach the table's game; all others go to the room as they came.
bool GameServer::on_game(Session& session, const Packet& packet)
{
    Link* link = in_service(session);
    if (!link)
        return refuse(session, "a game message (200, %u) before the logon", packet.sub);
    if (packet.sub == KQMJ::SUB_C_GAME_OPTION || packet.sub == KQMJ::SUB_C_NO_GAME_OPTION) {
        // The room's stake, not the hand's: the private room keeps it for all its hands.
        if (m_private)
            m_private->game_option(link->user_id, packet.sub, packet.payload);
        else
            engine::log_format(engine::LogLevel::Debug, "GAME: user %u: game option %u at an ordinary table ignored",
                link->user_id, packet.sub);
        return true;
    }
    m_room.game_request(link->user_id, packet.sub, packet.payload);
    update_online(); // a hand's end lets players who stayed away go
    return true;
}

// Does its own refusing, unlike in_service: on null the reason is already logged, and the caller
// just returns false. A link it returns also means m_private is set, which the four private-room
// handlers count on.
GameServer::Link* GameServer::private_link(Session& session, const char* what)
{
    Link* link = in_service(session);
    if (!link) {
        refuse(session, "%s before the logon", what);
        return nullptr;
    }
    if (!m_private) {
        refuse(session, "%s on a server without private rooms", what);
        return nullptr;
    }
    return link;
}

bool GameServer::on_create_private(Session& session, const Packet& packet)
{
    Link* link = private_link(session, "a room creation");
    if (!link)
        return false;
    auto request = read_create_private(packet.payload);
    if (!request)
        return refuse(session, "a room creation of %zu bytes (or a hand-count choice past 1)", packet.payload.size());
    // The room cards as the account holds them now (the logon part may have changed them).
    auto account = m_store->find_account(link->user_id);
    if (account.is_error() || !account.value()) {
        engine::log_error(account.is_error() ? account.error().message : "GAME: a logged-on user has no account");
        // A failed account read is not the client's doing, so it gets a message and the handler
        // returns true instead of closing the link.
        m_room.send_to(link->user_id, cmd::kMainSystem, cmd::kSystemMessage,
            system_message(message_type::kCloseRoom, "服务器繁忙，请稍后再试"));
        return true;
    }
    m_private->create(link->user_id, *request, account.value()->insure);
    // Told after create has returned, and by user id, so the table service has to find the room
    // through its player.
    m_tables->room_created(link->user_id);
    return true;
}

bool GameServer::on_join_private(Session& session, const Packet& packet)
{
    Link* link = private_link(session, "a room join");
    if (!link)
        return false;
    auto number = read_join_private(packet.payload);
    if (!number)
        return refuse(session, "a room join of %zu bytes", packet.payload.size());
    m_private->join(link->user_id, *number);
    return true;
}

bool GameServer::on_private_again(Session& session, const Packet& packet)
{
    Link* link = private_link(session, "a room dismissal");
    if (!link)
        return false;
    if (packet.payload.size() != kPrivateAgainSize)
        return refuse(session, "a room dismissal of %zu bytes", packet.payload.size());
    m_private->again(link->user_id);
    // The online count is a stored copy that other threads read, so it is taken again after calls
    // that can change who is in the room.
    update_online();
    return true;
}

bool GameServer::on_dismiss_vote(Session& session, const Packet& packet)
{
    Link* link = private_link(session, "a dismiss vote");
    if (!link)
        return false;
    auto agree = read_dismiss_vote(packet.payload);
    // Tests whether the vote could be read, not which way it went: a vote against passes here and
    // reaches vote as its value.
    if (!agree)
        return refuse(session, "a dismiss vote of %zu bytes", packet.payload.size());
    m_private->vote(link->user_id, *agree);
    update_online();
    return true;
}

// Only a link in service takes its player out of the room. A replaced link was set back to
// AwaitingLogon, so its close leaves the player to the new link; one still in Checking just
// vanishes, and the worker's job finds no entry.
void GameServer::on_closed(Session& session)
{
    Link* link = find_link(session.id());
    if (link && link->state == Link::State::InService) {
        // The seat is passed with the user id, so the room can tell which of a player's links is
        // going. The entry is erased last, as link points into it.
        m_room.leave(link->user_id, link->seat.get());
        update_online();
    }
    m_links.erase(session.id());
}

} // namespace kqsrv::game
