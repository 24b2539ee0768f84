// Hands played on the game server over loopback: four clients through a whole hand and its
// record in the store, the turn clock and trustee, a player who drops and comes back mid-hand, a
// forged master request, server bots filling a private room, and reproducible walls.

#include "tests/server/game/HandPlayer.h"

#include "server/game/rules/ActionLogCodec.h"
#include "server/game/rules/Table.h"

#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"

namespace gametest {

namespace {

using namespace std::chrono_literals;

class GameHands : public GameFixture {
protected:
    void SetUp() override { }

    void start_with(std::chrono::milliseconds turn, std::chrono::milliseconds trustee = 20ms,
        const std::function<void(kqsrv::game::GameSettings&)>& more = {})
    {
        start([&](kqsrv::game::GameSettings& s) {
            s.play.turn_time = turn;
            s.play.trustee_time = trustee;
            if (more)
                more(s);
        });
    }

    // Four players quick-sat at one table, their game option sent and ready: the hand starts.
    void seat_four(const std::string& prefix)
    {
        for (int i = 0; i < 4; ++i) {
            HandPlayer& p = players[i];
            p.peer = player(prefix + std::to_string(i), &p.user_id);
            ASSERT_TRUE(p.peer);
            ASSERT_FALSE(p.peer->send(3, 3, sit_request()).is_error());
            ASSERT_TRUE(play_until(
                all(), [&] { return p.chair != 0xFFFF; }, 10s));
        }
        for (HandPlayer& p : players) {
            ASSERT_FALSE(p.peer->send(100, 1, game_option()).is_error());
            ASSERT_FALSE(p.peer->send(100, 2).is_error());
        }
    }

    std::vector<HandPlayer*> all() { return { &players[0], &players[1], &players[2], &players[3] }; }

    bool every_hand_ended(int hands = 1)
    {
        return std::all_of(
            players.begin(), players.end(), [hands](const HandPlayer& p) { return !p.peer || p.hands_ended >= hands; });
    }

    // A second game server on the same store, for settings the test decides after signing in.
    std::unique_ptr<kqsrv::game::GameServer> another_server(
        const std::function<void(kqsrv::game::GameSettings&)>& adjust)
    {
        kqsrv::game::GameSettings changed = settings;
        adjust(changed);
        auto server = kqsrv::game::GameServer::create(changed, store, {});
        EXPECT_FALSE(server.is_error());
        if (server.is_error())
            return nullptr;
        server.value()->start();
        return server.release_value();
    }

    // The signed-in users logged on to `server`, seated at one table, game option sent and ready.
    void seat_at(kqsrv::game::GameServer& server, const std::array<std::uint32_t, 4>& ids,
        std::array<HandPlayer, 4>& table, std::vector<PeerMessage>* first_logon = nullptr)
    {
        for (int i = 0; i < 4; ++i) {
            auto peer = kqsrv::LogonTestPeer::connect(server.port());
            ASSERT_FALSE(peer.is_error());
            table[i].peer = peer.release_value();
            table[i].user_id = ids[i];
            auto replies = log_on(*table[i].peer, logon_request(ids[i], config.settings.wechat_password));
            if (i == 0 && first_logon)
                *first_logon = replies;
            ASSERT_FALSE(table[i].peer->send(3, 3, sit_request()).is_error());
            ASSERT_TRUE(play_until(
                { &table[i] }, [&] { return table[i].chair != 0xFFFF; }, 10s));
        }
        for (HandPlayer& p : table) {
            ASSERT_FALSE(p.peer->send(100, 1, game_option()).is_error());
            ASSERT_FALSE(p.peer->send(100, 2).is_error());
        }
    }

    std::array<std::uint32_t, 4> sign_in_four(const std::string& prefix)
    {
        std::array<std::uint32_t, 4> ids {};
        for (int i = 0; i < 4; ++i)
            ids[i] = sign_in(prefix + std::to_string(i));
        return ids;
    }

    std::array<HandPlayer, 4> players;
};

std::vector<HandPlayer*> all_of(std::array<HandPlayer, 4>& table)
{
    return { &table[0], &table[1], &table[2], &table[3] };
}

std::vector<std::uint8_t> dealt_tiles(const HandPlayer& player)
{
    for (const PeerMessage& m : player.game) {
        if (m.sub == KQMJ::SUB_S_GAME_START && m.payload.size() == 70)
            return { m.payload.begin() + 12, m.payload.begin() + 25 };
    }
    return {};
}

} // namespace

TEST_F(GameHands, four_clients_play_a_whole_hand_and_it_is_stored_with_its_scores_and_replay)
{
    start_with(10s);
    seat_four("oHand");
    ASSERT_TRUE(play_until(all(), [&] { return every_hand_ended(); })) << "the hand did not end";

    std::int64_t sum = 0;
    for (const HandPlayer& p : players) {
        EXPECT_EQ(p.count(KQMJ::SUB_S_GAME_START), 1u);
        EXPECT_EQ(dealt_tiles(p).size(), 13u);
        EXPECT_EQ(p.count(KQMJ::SUB_S_TRUSTEE), 0u) << "nobody ran out of time";
        auto end = std::find_if(p.game.begin(), p.game.end(), [](const PeerMessage& m) { return m.sub == 106; });
        ASSERT_NE(end, p.game.end());
        EXPECT_EQ(end->payload.size(), 422u);
    }
    // The hand's deal is each chair's own.
    EXPECT_NE(dealt_tiles(players[0]), dealt_tiles(players[1]));
    EXPECT_EQ(capture.count("time is up"), 0u);

    // The players are seated again and may get ready for the next hand.
    ASSERT_TRUE(play_until(
        all(), [&] { return capture.count("hand stored") == 1; }, 10s));
    auto rooms = store->rooms_of_user(players[2].user_id, 10);
    ASSERT_FALSE(rooms.is_error());
    ASSERT_EQ(rooms.value().size(), 1u) << "the hand is listed for every player";
    auto room = store->room(rooms.value()[0].record_id);
    ASSERT_FALSE(room.is_error());
    ASSERT_TRUE(room.value());
    ASSERT_EQ(room.value()->hands.size(), 1u);
    const kqsrv::StoredHand& hand = room.value()->hands[0];
    ASSERT_EQ(hand.scores.size(), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
        sum += hand.scores[c];
        EXPECT_EQ(room.value()->players[c].total_score, hand.scores[c]);
    }
    EXPECT_EQ(sum, 0) << "scores are zero-sum";
    KQMJGameRecord replay;
    datastream stream = hand.replay;
    replay.StreamValue(stream, false);
    ASSERT_EQ(replay.players.size(), 4u);
    for (const HandPlayer& p : players) {
        ASSERT_LT(p.chair, 4);
        EXPECT_EQ(replay.players[p.chair].userID, p.user_id);
    }
    EXPECT_GT(replay.steps.size(), 4u) << "the replay has the hand's steps";
}

TEST_F(GameHands, the_running_hand_is_kept_step_by_step_and_leaves_the_store_with_its_record)
{
    start_with(10s);
    seat_four("oKept");
    // Each log seen mid-hand rebuilds a hand in play with the same log; the logs only grow.
    std::size_t longest = 0;
    bool all_rebuilt = true;
    ASSERT_TRUE(play_until(all(), [&] {
        auto running = store->running_hands(settings.server_id);
        if (!running.is_error() && !running.value().empty()) {
            auto log = kqmj::rules::decode_action_log(running.value()[0].log);
            auto table = log ? kqmj::rules::Table::rebuild(*log) : std::nullopt;
            all_rebuilt = all_rebuilt && table && table->playing()
                && kqmj::rules::encode_action_log(table->log()) == running.value()[0].log
                && log->entries.size() >= longest;
            if (log)
                longest = log->entries.size();
        }
        // Some way into the hand the players wait until the store has caught up with it: the
        // store writer keeps only the newest log of a table, so a writer slower than the play
        // could otherwise let the rest of the hand pass between two looks at the store.
        bool hold = longest <= 4 && players[0].count(KQMJ::SUB_S_OUT_CARD) >= 6;
        for (HandPlayer& p : players) {
            if (hold)
                p.answers = false;
            else if (!p.answers)
                p.resume();
        }
        return capture.count("hand stored") == 1;
    }));
    EXPECT_TRUE(all_rebuilt);
    EXPECT_GT(longest, 4u) << "the log was kept as the hand went on";
    auto running = store->running_hands(settings.server_id);
    ASSERT_FALSE(running.is_error());
    EXPECT_TRUE(running.value().empty()) << "the stored hand is no longer running";
}

TEST_F(GameHands, a_seat_that_lets_its_time_run_out_is_played_for_in_trustee_until_it_cancels)
{
    // A fixed wall: with a random one the hand could be won before the idle seat is ever asked
    // to act, and then nobody's time runs out.
    start_with(150ms, 20ms, [](kqsrv::game::GameSettings& s) { s.play.seed = 7; });
    seat_four("oClock");
    HandPlayer& idle = players[1];
    idle.answers = false;
    // Its first turn (or claim) runs out: it is put in trustee, and everyone hears it.
    auto trustee_on = [&](const HandPlayer& p) {
        return std::any_of(p.game.begin(), p.game.end(), [&](const PeerMessage& m) {
            return m.sub == KQMJ::SUB_S_TRUSTEE && m.payload.size() == 3 && m.payload[0] == 1
                && get16(m.payload, 1) == idle.chair;
        });
    };
    ASSERT_TRUE(play_until(
        all(), [&] { return trustee_on(idle) && trustee_on(players[3]); }, 20s));
    EXPECT_GE(capture.count("time is up"), 1u);

    // Request 4 takes it back; from then on it plays for itself again.
    idle.answers = true;
    std::size_t before = idle.game.size();
    ASSERT_FALSE(idle.peer->send(200, KQMJ::SUB_C_TRUSTEE, Bytes { 0 }).is_error());
    auto trustee_off = [&] {
        return std::any_of(
            idle.game.begin() + static_cast<std::ptrdiff_t>(before), idle.game.end(), [&](const PeerMessage& m) {
                return m.sub == KQMJ::SUB_S_TRUSTEE && m.payload.size() == 3 && m.payload[0] == 0
                    && get16(m.payload, 1) == idle.chair;
            });
    };
    ASSERT_TRUE(play_until(all(), trustee_off, 10s));
    ASSERT_TRUE(play_until(all(), [&] { return every_hand_ended(); }));
}

TEST_F(GameHands, a_player_who_drops_mid_hand_is_restored_to_its_own_tiles_and_the_hand_goes_on)
{
    start_with(150ms, 20ms, [](kqsrv::game::GameSettings& s) { s.play.seed = 7; });
    seat_four("oDrop");
    ASSERT_TRUE(play_until(all(), [&] { return players[0].count(KQMJ::SUB_S_OUT_CARD) >= 4; }));
    HandPlayer& gone = players[2];
    std::uint16_t chair = gone.chair;
    gone.peer->close();
    gone.peer.reset();
    // Without it the table goes on: once its time runs out it is played for, in trustee.
    auto played_for = [&] {
        return std::any_of(players[0].game.begin(), players[0].game.end(), [&](const PeerMessage& m) {
            return m.sub == KQMJ::SUB_S_TRUSTEE && m.payload.size() == 3 && m.payload[0] == 1
                && get16(m.payload, 1) == chair;
        });
    };
    ASSERT_TRUE(play_until(all(), [&] { return played_for() || every_hand_ended(); }));
    if (every_hand_ended())
        GTEST_SKIP() << "the hand ended before the player could come back";

    gone.peer = connect();
    ASSERT_TRUE(gone.peer);
    auto replies = log_on(*gone.peer, logon_request(gone.user_id, config.settings.wechat_password));
    ASSERT_FALSE(replies.empty());
    auto own = std::find_if(replies.begin(), replies.end(),
        [&](const PeerMessage& m) { return m.main == 3 && m.sub == 100 && get32(m.payload, 4) == gone.user_id; });
    ASSERT_NE(own, replies.end());
    EXPECT_GE(enter_of(*own).status, 2) << "it is told it still sits at its table";
    EXPECT_EQ(enter_of(*own).chair, chair);

    ASSERT_FALSE(gone.peer->send(100, 1, game_option()).is_error());
    // Its own record, the playing status, then its scene: the status-play record.
    std::vector<PeerMessage> restore;
    while (restore.size() < 3) {
        PeerMessage m = next(*gone.peer);
        if (m.main == 0xFFFF)
            break;
        if (m.main == 200)
            gone.game.push_back(m);
        else
            restore.push_back(m);
    }
    ASSERT_EQ(restore.size(), 3u);
    EXPECT_EQ(enter_of(restore[0]).user_id, gone.user_id);
    EXPECT_EQ(restore[1].main, 100);
    EXPECT_EQ(restore[1].sub, 100);
    EXPECT_EQ(restore[1].payload.size(), 2u);
    EXPECT_EQ(restore[1].payload[0], KQMJ::GS_MJ_PLAY);
    EXPECT_EQ(restore[2].sub, 101);
    EXPECT_EQ(restore[2].payload.size(), 429u);
    // It was played for while away: right after its scene it learns that it is in trustee (it
    // missed the announcement), and it plays on to the end of the hand.
    ASSERT_TRUE(play_until(all(), [&] { return every_hand_ended(); }));
    auto trustee = std::find_if(gone.game.begin(), gone.game.end(),
        [](const PeerMessage& m) { return m.sub == KQMJ::SUB_S_TRUSTEE && m.payload.size() == 3; });
    ASSERT_NE(trustee, gone.game.end());
    EXPECT_EQ(trustee->payload[0], 1);
    EXPECT_EQ(get16(trustee->payload, 1), chair);
    EXPECT_EQ(gone.hands_ended, 1);
}

TEST_F(GameHands, a_player_who_stays_away_leaves_an_ordinary_table_once_the_hand_is_over)
{
    start_with(100ms, 10ms);
    seat_four("oAway");
    ASSERT_TRUE(play_until(all(), [&] { return players[0].count(KQMJ::SUB_S_OUT_CARD) >= 2; }));
    std::uint32_t away = players[3].user_id;
    players[3].peer->close();
    players[3].peer.reset();
    ASSERT_TRUE(play_until(all(), [&] { return every_hand_ended(); }));
    // Its chair is free for the next player: the others hear it go (status 0, no table).
    auto gone = [&] {
        const auto& heard = players[0].statuses;
        return std::any_of(heard.begin(), heard.end(), [&](const PeerMessage& m) {
            return get32(m.payload, 0) == away && m.payload.size() == 9 && m.payload[8] == 0;
        });
    };
    EXPECT_TRUE(play_until(all(), gone, 10s));
    EXPECT_EQ(game->online_count(), 3u);
}

TEST_F(GameHands, a_master_request_from_an_account_without_the_right_is_refused_and_logged)
{
    start_with(10s);
    seat_four("oForge");
    ASSERT_TRUE(play_until(all(), [&] { return players[0].count(KQMJ::SUB_S_GAME_START) == 1; }));
    for (std::uint16_t sub : { KQMJ::SUB_C_MASTER_REQUEST, KQMJ::SUB_C_MASTER_CHECK_CARD }) {
        Bytes payload(sub == KQMJ::SUB_C_MASTER_REQUEST ? 0 : 1, 0x11);
        ASSERT_FALSE(players[0].peer->send(200, sub, payload).is_error());
    }
    ASSERT_TRUE(play_until(all(), [&] { return every_hand_ended(); }));
    EXPECT_EQ(capture.count("which has no master right: refused"), 2u);
    for (const HandPlayer& p : players) {
        EXPECT_EQ(p.count(KQMJ::SUB_S_MASTER_HANDCARD), 0u);
        EXPECT_EQ(p.count(KQMJ::SUB_S_MASTER_LEFTCARD), 0u);
    }
}

TEST_F(GameHands, server_bots_fill_a_private_room_and_play_its_hand_with_one_client)
{
    start_with(10s, 20ms, [](kqsrv::game::GameSettings& s) {
        s.server_type = kqsrv::game::kServerTypePrivate;
        s.play.bots = 0ms;
        s.play.bot_delay_low = 0ms;
        s.play.bot_delay_high = 5ms;
    });
    HandPlayer& owner = players[0];
    owner.peer = player("oBots", &owner.user_id);
    ASSERT_TRUE(owner.peer);
    Bytes create(39, 0);
    put32(create, 3, 0x4008A);
    ASSERT_FALSE(owner.peer->send(10, 402, create).is_error());
    ASSERT_TRUE(play_until(
        { &owner }, [&] { return owner.chair != 0xFFFF; }, 10s));
    ASSERT_FALSE(owner.peer->send(100, 1, game_option()).is_error());
    ASSERT_FALSE(owner.peer->send(100, 2).is_error());
    ASSERT_TRUE(play_until({ &owner }, [&] { return owner.hands_ended == 1; })) << "the hand did not end";
    EXPECT_EQ(capture.count("takes a chair"), 3u);
    EXPECT_EQ(capture.count("time is up"), 0u) << "the bots answer well within the turn time";
    // The bots get ready again for the next hand.
    ASSERT_FALSE(owner.peer->send(100, 2).is_error());
    ASSERT_TRUE(play_until(
        { &owner }, [&] { return owner.count(KQMJ::SUB_S_GAME_START) == 2; }, 10s));
}

TEST_F(GameHands, a_listed_master_account_gets_the_right_and_the_master_records_and_nobody_else_does)
{
    start_with(10s);
    std::array<std::uint32_t, 4> ids = sign_in_four("oMaster");
    auto server = another_server([&](kqsrv::game::GameSettings& s) { s.master_user_ids = { ids[0] }; });
    ASSERT_TRUE(server);
    std::array<HandPlayer, 4> table;
    std::vector<PeerMessage> logon;
    seat_at(*server, ids, table, &logon);
    ASSERT_FALSE(logon.empty());
    ASSERT_EQ(logon[0].sub, 100);
    EXPECT_EQ(get32(logon[0].payload, 0) & 0x20000000u, 0x20000000u) << "the master right bit";
    ASSERT_TRUE(play_until(all_of(table), [&] { return table[0].count(KQMJ::SUB_S_GAME_START) == 1; }));
    ASSERT_FALSE(table[0].peer->send(200, KQMJ::SUB_C_MASTER_REQUEST, Bytes {}).is_error());
    ASSERT_TRUE(play_until(
        all_of(table), [&] { return table[0].count(KQMJ::SUB_S_MASTER_HANDCARD) >= 1; }, 10s));
    ASSERT_TRUE(play_until(all_of(table), [&] {
        return std::all_of(table.begin(), table.end(), [](const HandPlayer& p) { return p.hands_ended == 1; });
    }));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(table[i].count(KQMJ::SUB_S_MASTER_HANDCARD), 0u);
        EXPECT_EQ(table[i].count(KQMJ::SUB_S_MASTER_LEFTCARD), 0u);
    }
    EXPECT_EQ(capture.count("no master right"), 0u);
}

TEST_F(GameHands, a_seed_makes_the_walls_reproducible)
{
    start_with(10s);
    std::array<std::uint32_t, 4> ids = sign_in_four("oSeed");
    auto first_deal = [&](std::uint64_t seed) {
        auto server = another_server([seed](kqsrv::game::GameSettings& s) { s.play.seed = seed; });
        std::array<HandPlayer, 4> table;
        seat_at(*server, ids, table);
        EXPECT_TRUE(play_until(
            all_of(table), [&] { return table[0].count(KQMJ::SUB_S_GAME_START) == 1; }, 10s));
        std::vector<std::uint8_t> deal;
        for (int c = 0; c < 4; ++c) {
            for (const HandPlayer& p : table) {
                if (p.chair == c) {
                    auto tiles = dealt_tiles(p);
                    deal.insert(deal.end(), tiles.begin(), tiles.end());
                }
            }
        }
        server->stop();
        return deal;
    };
    std::vector<std::uint8_t> a = first_deal(42), b = first_deal(42), c = first_deal(43);
    ASSERT_EQ(a.size(), 52u);
    EXPECT_EQ(a, b) << "the same seed deals the same wall";
    EXPECT_NE(a, c);
}

} // namespace gametest
