// A private room's life over loopback with hands played by the rules engine: room cards paid once
// at the first hand (never for a room dismissed before it), the dismiss vote agreed, refused and
// timed out, scores carried across hands into the room's state and its end, playing again, and the
// hands the logon part lists afterwards.

#include "tests/server/game/HandPlayer.h"

#include <algorithm>
#include <numeric>

namespace gametest {

namespace {

using namespace std::chrono_literals;

// A wall seed whose room of two Changsha hands has both a small hu and a CS gang.
constexpr std::uint64_t kChangshaSeed = 301;

// (10,406) to the table: agreeing chairs, refusing chairs, seconds left.
struct VoteState {
    std::vector<std::uint32_t> agreed, refused;
    std::uint32_t seconds_left;
};

VoteState vote_of(const PeerMessage& m)
{
    EXPECT_EQ(m.payload.size(), 808u);
    VoteState state { {}, {}, get32(m.payload, 804) };
    for (std::uint32_t i = 0; i < get32(m.payload, 0); ++i)
        state.agreed.push_back(get32(m.payload, 4 + 4 * i));
    for (std::uint32_t i = 0; i < get32(m.payload, 404); ++i)
        state.refused.push_back(get32(m.payload, 408 + 4 * i));
    return state;
}

// (10,407): vector<i64> results, vector<u8> statistics.
std::vector<std::int64_t> results_of(const PeerMessage& m)
{
    std::vector<std::int64_t> results(get32(m.payload, 0));
    for (std::size_t c = 0; c < results.size(); ++c)
        results[c] = static_cast<std::int64_t>(
            get32(m.payload, 4 + 8 * c) | static_cast<std::uint64_t>(get32(m.payload, 8 + 8 * c)) << 32);
    return results;
}

std::size_t count_of(const HandPlayer& p, std::uint16_t sub)
{
    return static_cast<std::size_t>(
        std::count_if(p.rooms.begin(), p.rooms.end(), [sub](const PeerMessage& m) { return m.sub == sub; }));
}

// The latest (10, sub), or an empty message.
PeerMessage last_of(const HandPlayer& p, std::uint16_t sub)
{
    for (auto it = p.rooms.rbegin(); it != p.rooms.rend(); ++it) {
        if (it->sub == sub)
            return *it;
    }
    return {};
}

} // namespace

class RoomLife : public GameFixture {
protected:
    void SetUp() override { }

    void start_rooms(std::chrono::milliseconds turn, std::chrono::milliseconds vote = 60s,
        std::optional<std::uint64_t> seed = std::nullopt,
        kqmj::rules::Variant variant = kqmj::rules::Variant::Hongzhong)
    {
        for (HandPlayer& p : players)
            p.variant = variant;
        start([&](kqsrv::game::GameSettings& s) {
            s.play.variant = variant;
            s.play.seed = seed;
            s.server_type = kqsrv::game::kServerTypePrivate;
            s.play.turn_time = turn;
            s.play.trustee_time = 20ms;
            s.dismiss_vote_time = vote;
            s.hand_choices[0] = { 2, 3 }; // two hands for three cards
        });
    }

    std::vector<HandPlayer*> all() { return { &players[0], &players[1], &players[2], &players[3] }; }

    std::int64_t cards_of(std::uint32_t user_id) { return store->find_account(user_id).value()->insure; }

    // The owner creates a room (choice 0) and three friends join it, all with their game option
    // sent; answers the room number.
    std::uint32_t fill_room(const std::string& prefix)
    {
        for (int i = 0; i < 4; ++i) {
            HandPlayer& p = players[i];
            p.peer = player(prefix + std::to_string(i), &p.user_id);
            if (i == 0)
                EXPECT_FALSE(p.peer->send(10, 402, create_request(0, 0x4008A)).is_error());
            else
                EXPECT_FALSE(p.peer->send(10, 404, join_request(number)).is_error());
            EXPECT_TRUE(play_until(
                all(), [&] { return p.chair != 0xFFFF; }, 10s));
            EXPECT_FALSE(p.peer->send(100, 1, game_option()).is_error());
            EXPECT_TRUE(play_until(
                all(), [&] { return count_of(p, 405) == 1; }, 10s));
            if (i == 0)
                number = get32(p.rooms.back().payload, 11);
        }
        return number;
    }

    // Both hands of the room played, and its end heard by all.
    void play_out_the_room()
    {
        for (int hand = 1; hand <= 2; ++hand) {
            all_ready();
            ASSERT_TRUE(play_until(
                all(), [&] { return players[0].hands_ended >= hand; }, 60s));
        }
        ASSERT_TRUE(play_until(
            all(), [&] { return count_of(players[3], 407) == 1; }, 10s));
    }

    void all_ready()
    {
        for (HandPlayer& p : players)
            ASSERT_FALSE(p.peer->send(100, 2).is_error());
    }

    bool hand_started()
    {
        return play_until(
            all(), [&] { return players[0].count(KQMJ::SUB_S_GAME_START) >= 1; }, 10s);
    }

    void send_option(int player, std::uint16_t sub, Bytes payload)
    {
        ASSERT_FALSE(players[player].peer->send(200, sub, payload).is_error());
    }

    // Every (200,300) a player got, as {multiple, option}.
    static std::vector<Bytes> options_of(const HandPlayer& p)
    {
        std::vector<Bytes> options;
        for (const PeerMessage& m : p.game) {
            if (m.sub == KQMJ::SUB_S_GAME_OPTIONS)
                options.push_back(m.payload);
        }
        return options;
    }

    void vote(int player, std::uint8_t agree)
    {
        Bytes bytes { agree };
        ASSERT_FALSE(players[player].peer->send(10, 406, bytes).is_error());
    }

    // A vote, then the table hearing of it (its state or the room's end), before anyone else
    // answers: answers sent at once on different links may reach the server in any order, and a
    // refusal before the vote is open is no answer.
    void vote_heard(int player, std::uint8_t agree)
    {
        const auto heard = [&] { return count_of(players[3], 406) + count_of(players[3], 407); };
        const std::size_t before = heard();
        vote(player, agree);
        ASSERT_TRUE(play_until(
            all(), [&] { return heard() > before; }, 10s))
            << "player " << player << "'s answer was not heard";
    }

    std::array<HandPlayer, 4> players;
    std::uint32_t number { 0 };
};

TEST_F(RoomLife, a_room_dismissed_before_its_first_hand_costs_no_cards_and_others_cannot_vote_yet)
{
    start_rooms(60s);
    fill_room("oFree");
    std::int64_t before = cards_of(players[0].user_id);
    vote(1, 1); // nothing is at stake before the first hand: only the owner ends the room
    vote(0, 1);
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[3], 407) == 1; }, 10s));
    EXPECT_EQ(count_of(players[3], 406), 0u) << "no vote was held";
    EXPECT_EQ(cards_of(players[0].user_id), before);
    EXPECT_EQ(results_of(last_of(players[3], 407)), std::vector<std::int64_t>(4, 0));
}

// A vote in the middle of a hand: the players answer nothing else, so the hand stands still.
TEST_F(RoomLife, a_dismiss_vote_is_decided_by_the_majority_or_at_its_time_out)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint8_t>> votes;
        bool dismissed;
        std::vector<std::uint32_t> refused; // as the table last hears it
        // Only the time-out case may run out of time: on a slow machine a short time-out would let
        // the silent agree before the last answer of the other cases arrives.
        std::chrono::milliseconds vote_time;
    };
    const Case cases[] = {
        { "three of four agree", { { 1, 1 }, { 2, 0 }, { 0, 1 }, { 3, 1 } }, true, {}, 60s },
        { "two refuse", { { 2, 1 }, { 0, 0 }, { 3, 0 } }, false, { 0, 3 }, 60s },
        { "the silent agree at the time-out", { { 1, 1 }, { 3, 0 } }, true, {}, 300ms },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_rooms(60s, c.vote_time);
        for (HandPlayer& p : players)
            p.answers = false;
        fill_room(std::string("oVote") + c.what[0] + c.what[4]);
        std::uint32_t owner = players[0].user_id;
        std::int64_t before = cards_of(owner);
        all_ready();
        ASSERT_TRUE(hand_started());
        EXPECT_EQ(cards_of(owner), before - 3) << "paid as the first hand starts";
        for (auto [who, agree] : c.votes)
            vote_heard(who, agree);
        if (c.dismissed) {
            ASSERT_TRUE(play_until(
                all(), [&] { return count_of(players[3], 407) == 1; }, 10s));
            EXPECT_TRUE(play_until(
                all(), [&] { return players[3].chair == 0xFFFF; }, 10s))
                << "everyone is unseated";
            PeerMessage state = last_of(players[3], 406);
            ASSERT_FALSE(state.payload.empty());
            EXPECT_GT(vote_of(state).seconds_left, 0u) << "the time left while the vote was open";
        } else {
            ASSERT_TRUE(play_until(
                all(),
                [&] {
                    PeerMessage m = last_of(players[1], 406);
                    return !m.payload.empty() && vote_of(m).agreed.empty();
                },
                10s));
            VoteState failed = vote_of(last_of(players[1], 406));
            EXPECT_EQ(failed.refused, c.refused);
            EXPECT_EQ(failed.seconds_left, 0u);
            // The room goes on, and a new vote can be held.
            vote(1, 1);
            ASSERT_TRUE(play_until(
                all(),
                [&] {
                    PeerMessage m = last_of(players[2], 406);
                    return !m.payload.empty() && vote_of(m).agreed == std::vector<std::uint32_t> { 1 };
                },
                10s));
            EXPECT_EQ(count_of(players[2], 407), 0u);
        }
        EXPECT_EQ(cards_of(owner), before - 3) << "paid once, whatever the vote";
        for (HandPlayer& p : players)
            p.peer.reset();
        players = {};
        stop();
    }
}

TEST_F(RoomLife, the_owner_s_base_score_is_the_room_s_stake_and_cannot_change_once_play_has_begun)
{
    start_rooms(5s, 60s, 3); // the clock never runs out on these prompt players
    fill_room("oStake");
    const Bytes stake { 3, 1 };
    send_option(1, KQMJ::SUB_C_GAME_OPTION, { 5, 0 }); // not the owner
    send_option(2, KQMJ::SUB_C_NO_GAME_OPTION, { 0, 0 });
    for (Bytes refused : { Bytes { 0, 0 }, Bytes { 21, 0 }, Bytes { 3, 2 }, Bytes { 3, 1, 0 } })
        send_option(0, KQMJ::SUB_C_GAME_OPTION, refused);
    send_option(0, KQMJ::SUB_C_GAME_OPTION, stake);
    ASSERT_TRUE(play_until(
        all(), [&] { return std::ranges::all_of(players, [](const HandPlayer& p) { return p.count(300) == 1; }); },
        10s));
    // A player who comes back to the room hears the stake after the room's state.
    ASSERT_FALSE(players[3].peer->send(100, 1, game_option()).is_error());
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[3], 405) == 2 && players[3].count(300) == 2; }, 10s));

    // Every request above was read before its sender's ready, so once the hand is dealt nothing
    // else about the stake is on its way.
    all_ready();
    ASSERT_TRUE(play_until(
        all(), [&] { return std::ranges::all_of(players, [](const HandPlayer& p) { return p.count(100) == 1; }); },
        10s));
    for (const HandPlayer& p : players)
        EXPECT_EQ(options_of(p), std::vector<Bytes>(&p == &players[3] ? 2 : 1, stake)) << "chair " << p.chair;
    EXPECT_EQ(capture.count("does not own it, sent a game option: refused"), 1u);
    EXPECT_EQ(capture.count("out of range"), 4u);

    // Once play has begun the owner may only confirm the stake.
    send_option(0, KQMJ::SUB_C_GAME_OPTION, { 2, 0 });
    send_option(0, KQMJ::SUB_C_GAME_OPTION, stake);
    ASSERT_TRUE(play_until(
        all(), [&] { return players[0].count(300) == 2 && players[0].hands_ended == 1; }, 30s));
    EXPECT_EQ(options_of(players[0]), std::vector<Bytes>(2, stake));
    EXPECT_EQ(capture.count("once play had begun: refused"), 1u);

    // Every payment of the hand was three times the ordinary one.
    const PeerMessage& end = *std::find_if(players[0].game.begin(), players[0].game.end(),
        [](const PeerMessage& m) { return m.sub == KQMJ::SUB_S_GAME_END; });
    std::int64_t sum = 0;
    bool paid = false;
    for (int c = 0; c < 4; ++c) {
        std::int64_t total = static_cast<std::int64_t>(
            get32(end.payload, 148 + 8 * c) | static_cast<std::uint64_t>(get32(end.payload, 152 + 8 * c)) << 32);
        EXPECT_EQ(total % 3, 0) << "chair " << c << ": " << total;
        paid = paid || total != 0;
        sum += total;
    }
    EXPECT_TRUE(paid) << "the wall of seed 3 gives a won hand";
    EXPECT_EQ(sum, 0);
}

TEST_F(RoomLife, a_changsha_server_plays_small_hu_and_the_cs_gang_through_a_room_over_the_wire)
{
    // The first hand of this wall has a small hu and a CS gang the players take.
    start_rooms(5s, 60s, kChangshaSeed, kqmj::rules::Variant::Changsha);
    fill_room("oChangsha");
    EXPECT_EQ(players[0].rooms.back().payload.at(1), 1) << "the room reports game type 1, Changsha";
    for (int hand = 1; hand <= 2; ++hand) {
        all_ready();
        ASSERT_TRUE(play_until(
            all(),
            [&] { return std::ranges::all_of(players, [&](const HandPlayer& p) { return p.hands_ended >= hand; }); },
            60s));
    }
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[0], 407) == 1; }, 10s));

    const PeerMessage& start = *std::find_if(players[0].game.begin(), players[0].game.end(),
        [](const PeerMessage& m) { return m.sub == KQMJ::SUB_S_GAME_START; });
    EXPECT_EQ(start.payload.at(68), 108 - 4 * 13) << "the 108 suit tiles, less the deal";
    for (const HandPlayer& p : players) {
        EXPECT_GE(p.count(KQMJ::SUB_S_XIAO_HU), 1u) << "chair " << p.chair;
        EXPECT_GE(p.count(KQMJ::SUB_S_SEND_CARD_CSGANG), 1u) << "chair " << p.chair;
        for (const PeerMessage& m : p.game) {
            if (m.sub == KQMJ::SUB_S_XIAO_HU) {
                EXPECT_NE(get32(m.payload, 2) & 0x3C000u, 0u) << "a small-hu right";
            }
        }
    }
    std::vector<std::int64_t> results = results_of(last_of(players[0], 407));
    EXPECT_EQ(std::accumulate(results.begin(), results.end(), std::int64_t { 0 }), 0);
}

TEST_F(RoomLife, scores_add_up_over_the_rooms_hands_then_it_ends_and_can_be_played_again)
{
    start_rooms(150ms);
    fill_room("oWhole");
    std::uint32_t owner = players[0].user_id;
    std::int64_t before = cards_of(owner);
    std::vector<std::int64_t> sums(4, 0);
    for (int hand = 1; hand <= 2; ++hand) {
        all_ready();
        ASSERT_TRUE(play_until(
            all(), [&] { return players[0].hands_ended >= hand && count_of(players[0], 405) >= 1u + hand; }, 60s));
        PeerMessage info = last_of(players[0], 405);
        ASSERT_EQ(info.payload.size(), 44u);
        EXPECT_EQ(get32(info.payload, 7), static_cast<std::uint32_t>(hand)) << "hands played";
        EXPECT_EQ(info.payload[6], 1) << "started";
        for (int c = 0; c < 4; ++c)
            sums[c] = static_cast<std::int32_t>(get32(info.payload, 27 + 4 * c));
    }
    EXPECT_EQ(cards_of(owner), before - 3) << "paid once for the room, not per hand";
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[2], 407) == 1; }, 10s));
    EXPECT_EQ(results_of(last_of(players[2], 407)), sums);
    EXPECT_NE(players[2].chair, 0xFFFF) << "the players stay seated after the last hand";

    // The room is one record in the logon part's store: both hands, the running totals.
    std::optional<kqsrv::StoredRoom> record;
    ASSERT_TRUE(play_until(
        all(),
        [&] {
            auto rooms = store->rooms_of_user(players[1].user_id, 10);
            if (rooms.is_error() || rooms.value().size() != 1)
                return false;
            auto read = store->room(rooms.value()[0].record_id);
            if (read.is_error() || !read.value() || read.value()->hands.size() != 2)
                return false;
            record = *read.value();
            return true;
        },
        10s));
    EXPECT_EQ(static_cast<std::uint32_t>(record->room_num), number);
    ASSERT_EQ(record->players.size(), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(record->players[c].total_score, sums[c]) << "chair " << c;
        EXPECT_EQ(record->hands[0].scores[c] + record->hands[1].scores[c], sums[c]) << "chair " << c;
    }
    EXPECT_NE(record->hands[0].replay.size(), 0u);
    EXPECT_NE(record->hands[1].replay.size(), 0u);

    // The owner plays it again: cleared scores, paid again at the next first hand.
    ASSERT_FALSE(players[0].peer->send(10, 408, Bytes(32, 0)).is_error());
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[3], 405) == 4; }, 10s));
    PeerMessage fresh = last_of(players[3], 405);
    ASSERT_EQ(fresh.payload.size(), 44u);
    EXPECT_EQ(get32(fresh.payload, 7), 0u);
    EXPECT_EQ(fresh.payload[6], 0);
    all_ready();
    ASSERT_TRUE(play_until(
        all(), [&] { return players[0].count(KQMJ::SUB_S_GAME_START) >= 3; }, 10s));
    EXPECT_EQ(cards_of(owner), before - 6);
}

// The table of a player's latest own status (3,102), 0xFFFF when it has none.
std::uint16_t table_of(const HandPlayer& p)
{
    for (auto it = p.statuses.rbegin(); it != p.statuses.rend(); ++it) {
        if (get32(it->payload, 0) == p.user_id)
            return get16(it->payload, 4);
    }
    return 0xFFFF;
}

TEST_F(RoomLife, after_its_end_a_room_is_left_for_a_new_one_and_its_owner_moving_on_gives_it_up)
{
    start_rooms(150ms);
    fill_room("oMoveOn");
    const std::uint16_t ended_table = table_of(players[0]);
    play_out_the_room();
    if (HasFatalFailure())
        return;

    // A friend opens a room of its own: it leaves the ended one, which stays for its owner.
    ASSERT_FALSE(players[1].peer->send(10, 402, create_request(0, 0x4008A)).is_error());
    ASSERT_TRUE(play_until(
        all(), [&] { return table_of(players[1]) != ended_table && players[1].chair == 0; }, 10s));
    EXPECT_EQ(table_of(players[2]), ended_table) << "the others stay seated";

    // The owner moves on too: the ended room goes, with its remaining players' seats, and the
    // owner sits down in its new room (on whichever table is free, the old one among them).
    const std::size_t seen = players[0].statuses.size();
    ASSERT_FALSE(players[0].peer->send(10, 402, create_request(0, 0x4008A)).is_error());
    ASSERT_TRUE(play_until(
        all(),
        [&] {
            return players[0].statuses.size() >= seen + 2 && players[0].chair == 0 && table_of(players[0]) != 0xFFFF
                && players[2].chair == 0xFFFF && players[3].chair == 0xFFFF;
        },
        10s));
    EXPECT_EQ(count_of(players[2], 407), 1u) << "no second summary for a room already over";
}

TEST_F(RoomLife, after_its_end_its_owner_can_join_a_friends_room_and_gives_the_ended_one_up)
{
    start_rooms(150ms);
    fill_room("oJoinOn");
    const std::uint16_t ended_table = table_of(players[0]);
    play_out_the_room();
    if (HasFatalFailure())
        return;

    const std::size_t before = count_of(players[1], 405);
    ASSERT_FALSE(players[1].peer->send(10, 402, create_request(0, 0x4008A)).is_error());
    ASSERT_FALSE(players[1].peer->send(100, 1, game_option()).is_error());
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[1], 405) > before && table_of(players[1]) != ended_table; }, 10s));
    const std::uint32_t friends = get32(last_of(players[1], 405).payload, 11);
    const std::uint16_t friends_table = table_of(players[1]);

    // The owner of the ended room joins by the number: no "already in a room", the ended room
    // goes with the seats still in it, and the owner sits beside its friend.
    ASSERT_FALSE(players[0].peer->send(10, 404, join_request(friends)).is_error());
    ASSERT_TRUE(play_until(
        all(),
        [&] {
            return table_of(players[0]) == friends_table && players[0].chair != 0xFFFF && players[0].chair != 0
                && players[2].chair == 0xFFFF && players[3].chair == 0xFFFF;
        },
        10s));
    EXPECT_EQ(players[1].chair, 0) << "the friend keeps its own room's first chair";
}

} // namespace gametest

namespace gametest {

TEST_F(RoomLife, a_hand_running_when_the_server_went_away_is_played_on_after_it_starts_again)
{
    start_rooms(150ms, 60s, 7); // a wall whose hand lasts well past six discards
    fill_room("oMid");
    all_ready();
    // Some way into the first hand the process goes away; the store has what was applied.
    ASSERT_TRUE(play_until(
        all(), [&] { return players[0].count(KQMJ::SUB_S_OUT_CARD) >= 6; }, 20s));
    for (HandPlayer& p : players)
        p.peer.reset();
    logon->stop();
    game.reset();
    auto running = store->running_hands(settings.server_id);
    ASSERT_FALSE(running.is_error());
    ASSERT_EQ(running.value().size(), 1u);

    capture.clear();
    auto restarted = kqsrv::game::GameServer::create(settings, store, {});
    ASSERT_FALSE(restarted.is_error()) << restarted.error().message;
    game = restarted.release_value();
    game->start();
    EXPECT_EQ(capture.count("the running hand goes on"), 1u);

    for (HandPlayer& p : players) {
        std::uint32_t id = p.user_id;
        p = HandPlayer {};
        p.user_id = id;
        p.peer = connect();
        ASSERT_TRUE(p.peer);
        auto replies = log_on(*p.peer, logon_request(id, config.settings.wechat_password));
        auto own = std::find_if(replies.begin(), replies.end(),
            [id](const PeerMessage& m) { return m.main == 3 && m.sub == 100 && enter_of(m).user_id == id; });
        ASSERT_NE(own, replies.end());
        p.chair = enter_of(*own).chair;
        ASSERT_FALSE(p.peer->send(100, 1, game_option()).is_error());
    }
    // Each gets its own restore; the clocks run again (these clients play no restored hand, so
    // the server plays for them) and the hand goes to its end, scored once into the room. The
    // end reaches the four links in no set order: all are waited for.
    ASSERT_TRUE(play_until(
        all(),
        [&] {
            return count_of(players[0], 405) >= 2 && capture.count("hand stored") == 1
                && std::ranges::all_of(players, [](const HandPlayer& p) { return p.hands_ended >= 1; });
        },
        30s));
    for (const HandPlayer& p : players)
        EXPECT_EQ(p.hands_ended, 1) << "chair " << p.chair;
    auto rooms = store->rooms_of_user(players[0].user_id, 10);
    ASSERT_FALSE(rooms.is_error());
    ASSERT_EQ(rooms.value().size(), 1u);
    std::vector<std::int64_t> stored;
    for (const kqsrv::FinishedRoomPlayer& p : rooms.value()[0].players)
        stored.push_back(p.total_score);
    PeerMessage state = last_of(players[0], 405);
    EXPECT_EQ(get32(state.payload, 7), 1u) << "one hand played";
    EXPECT_TRUE(store->running_hands(settings.server_id).value().empty());
    EXPECT_EQ(std::accumulate(stored.begin(), stored.end(), std::int64_t { 0 }), 0);
}

TEST_F(RoomLife, a_restarted_server_keeps_its_rooms_players_and_scores_between_hands)
{
    start_rooms(150ms);
    fill_room("oKept");
    ASSERT_FALSE(players[0].peer->send(200, KQMJ::SUB_C_GAME_OPTION, Bytes { 2, 1 }).is_error());
    all_ready();
    ASSERT_TRUE(play_until(
        all(), [&] { return players[0].hands_ended >= 1 && count_of(players[0], 405) >= 2; }, 60s));
    PeerMessage before = last_of(players[0], 405);
    std::int64_t cards = cards_of(players[0].user_id);

    // The process goes away between hands; a new one starts on the same store.
    for (HandPlayer& p : players)
        p.peer.reset();
    logon->stop();
    game.reset();
    auto restarted = kqsrv::game::GameServer::create(settings, store, {});
    ASSERT_FALSE(restarted.is_error()) << restarted.error().message;
    game = restarted.release_value();
    game->start();

    for (HandPlayer& p : players) {
        std::uint32_t id = p.user_id;
        p = HandPlayer {};
        p.user_id = id;
        p.peer = connect();
        ASSERT_TRUE(p.peer);
        auto replies = log_on(*p.peer, logon_request(id, config.settings.wechat_password));
        auto own = std::find_if(replies.begin(), replies.end(),
            [id](const PeerMessage& m) { return m.main == 3 && m.sub == 100 && enter_of(m).user_id == id; });
        ASSERT_NE(own, replies.end()) << replies.size() << " replies, the last (" << replies.back().main << ","
                                      << replies.back().sub << ")";
        EXPECT_EQ(enter_of(*own).table, 0) << "back at its room's table";
        p.chair = enter_of(*own).chair;
        ASSERT_FALSE(p.peer->send(100, 1, game_option()).is_error());
    }
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[3], 405) == 1; }, 10s));
    EXPECT_EQ(last_of(players[3], 405).payload, before.payload) << "number, hands played and scores as they were";
    ASSERT_TRUE(play_until(
        all(), [&] { return players[3].count(KQMJ::SUB_S_GAME_OPTIONS) == 1; }, 10s));
    EXPECT_EQ(options_of(players[3]), std::vector<Bytes>(1, Bytes { 2, 1 })) << "the room's stake as it was";

    // The room goes on to its end, not paid for again.
    all_ready();
    ASSERT_TRUE(play_until(
        all(), [&] { return count_of(players[1], 407) == 1; }, 60s));
    EXPECT_EQ(get32(last_of(players[1], 405).payload, 7), 2u);
    EXPECT_EQ(cards_of(players[0].user_id), cards);
}

} // namespace gametest
