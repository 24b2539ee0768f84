// kqmj-probe play end to end: the executable signs in, takes the game manager to a private room
// and plays it on the real table screen. Against kqmj-server with its bots (a created room played
// to its end, a second probe joining by number), refusals, and against a scripted game server
// that drops the game link in the middle of a hand and then restores it.

#include "tests/GameLib/Kernel/ScriptedGameServer.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/tools/PlayProbeFixture.h"
#include "tests/tools/ProbeLines.h"
#include "tests/tools/ProgramRun.h"

#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"
#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Platform/PFDefine/datastream.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <regex>

namespace {

using namespace std::chrono_literals;
using platformtest::PlatformFixture;
using tooltest::count;
using tooltest::expect_a_consistent_room;
using tooltest::last;
using tooltest::Line;
using tooltest::parse;
using tooltest::PlayProbe;
using tooltest::ProgramRun;
using tooltest::read_file;
using tooltest::result_is;

// Plays private rooms with the probe as a child process and judges each run by its exit code, its
// log and the result lines it printed. The first three cases run against kqmj-server, where
// start_server must come before start_probe because it sets the port and configuration folder the
// probe is given. DroppedLink puts a scripted game server in that place: its SetUp fills the same
// config_dir and server_port, so start_probe works unchanged. Its case then alternates between
// waiting for a message or line from the probe and pushing the next server messages, which keeps
// the script in step with the player.
TEST_F(PlayProbe, a_created_room_is_played_against_the_bots_to_its_end)
{
    start_server(0);
    ProgramRun probe;
    start_probe(probe, "owner", { "--openid", "oPlayOwner", "--create", "--rules", "4008a", "--hand-count", "0" });
    ASSERT_EQ(probe.wait(60s), 0) << read_file(folder / "owner.log");
    const std::vector<Line> lines = parse(probe.lines());
    const Line* room = nullptr;
    for (const Line& line : lines) {
        // Keeps the first room line, the one printed on entering, where last would return the
        // final one.
        if (line.result == "room" && !room)
            room = &line;
    }
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->json["owner"].GetBool());
    // Choice 0 in the hand_choices that quick_config writes is the room of two hands.
    EXPECT_EQ(room->number("hands"), 2);
    // Integer division leaves the first two digits of a six-digit number: any room from 110000 to
    // 119999 gives 11, and 11 - 10 is server 1.
    EXPECT_EQ(room->number("room") / 10000 - 10, 1) << "a number of server 1";
    expect_a_consistent_room(lines, 2);
    const Line* deal = nullptr;
    for (const Line& line : lines) {
        if (line.result == "deal" && !deal)
            deal = &line;
    }
    ASSERT_NE(deal, nullptr);
    // The deal is the hand before any draw, hence 13 cards and not 14.
    EXPECT_EQ(deal->numbers("cards").size(), 13u);
}

TEST_F(PlayProbe, a_second_player_joins_by_the_room_number_and_both_play_to_the_same_end)
{
    // The joiner must be in before the bots fill the room (a slow machine signs in slowly).
    start_server(6);
    ProgramRun owner;
    start_probe(owner, "owner", { "--openid", "oPlayHost", "--create", "--hand-count", "0" });
    // The room number is known only once the owner's room exists, so it is read from the output
    // while the owner is still running.
    auto room_line = owner.wait_for_line(result_is("room"), 30s);
    ASSERT_TRUE(room_line.has_value()) << read_file(folder / "owner.log");
    const std::vector<Line> room = parse({ *room_line });
    ASSERT_EQ(room.size(), 1u);
    ProgramRun joiner;
    start_probe(joiner, "joiner", { "--openid", "oPlayGuest", "--join", std::to_string(room[0].number("room")) });
    ASSERT_EQ(joiner.wait(60s), 0) << read_file(folder / "joiner.log");
    ASSERT_EQ(owner.wait(60s), 0) << read_file(folder / "owner.log");

    const std::vector<Line> hosted = parse(owner.lines());
    const std::vector<Line> joined = parse(joiner.lines());
    expect_a_consistent_room(hosted, 2);
    expect_a_consistent_room(joined, 2);
    const Line* joined_room = last(joined, "room");
    ASSERT_NE(joined_room, nullptr);
    EXPECT_FALSE(joined_room->json["owner"].GetBool());
    EXPECT_EQ(joined_room->number("room"), room[0].number("room"));
    // expect_a_consistent_room checks this too, but a failed ASSERT there returns only from that
    // function, so the pointers are checked again before they are used below.
    ASSERT_NE(last(hosted, "room-end"), nullptr);
    ASSERT_NE(last(joined, "room-end"), nullptr);
    EXPECT_EQ(last(hosted, "room-end")->numbers("totals"), last(joined, "room-end")->numbers("totals"));
}

TEST_F(PlayProbe, a_room_that_cannot_be_joined_ends_the_run_with_1_and_the_reason)
{
    start_server(0);
    const struct {
        const char* room;
        const char* reason;
    } cases[] = {
        { "119999", "refused: " }, // server 1 has no such room
        { "990000", "no private-room server for room 990000" }, // server 89 is not listed
    };
    for (const auto& c : cases) {
        ProgramRun probe;
        start_probe(probe, "joiner", { "--openid", "oPlayLost", "--join", c.room, "--timeout", "20" });
        // An EXPECT, so that the second room is still tried when the first one fails.
        EXPECT_EQ(probe.wait(30s), 1) << c.room;
        // Both runs log to joiner.log, so the reason has to be looked up before the next probe
        // starts.
        EXPECT_NE(read_file(folder / "joiner.log").find(c.reason), std::string::npos)
            << c.room << ": " << read_file(folder / "joiner.log");
        const std::vector<Line> lines = parse(probe.lines());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().result, "error");
    }
}

// --- A dropped game link in the middle of a hand ---------------------------------------------------

template <typename Record>
gametest::Bytes record_bytes(const Record& record)
{
    return gametest::bytes_of(record);
}

// Serialises a record through its own StreamValue, which the private-room records need: members
// such as lPlayerAction are containers, and their elements would not be part of a plain byte copy
// of the struct. Records of fixed layout go through record_bytes instead.
template <typename Streamed>
gametest::Bytes streamed(Streamed value)
{
    datastream stream;
    value.StreamValue(stream, true);
    return gametest::Bytes(stream.begin(), stream.end());
}

// Never calls start_server, so the inherited server process stays unstarted and oauth_port stays
// empty. The reference logon server and the scripted game server, both inside the test process,
// take its place.
class DroppedLink : public PlayProbe {
protected:
    void SetUp() override
    {
        PlayProbe::SetUp();
        gametest::ScriptedGameServer::Script script;
        script.seat_at_logon = true;
        script.private_info = true;
        // Created before servers.json is written, because the list needs its port.
        game = std::make_unique<gametest::ScriptedGameServer>(script);
        // The logon server lists the scripted server as the one private-room server.
        config_dir = folder / "config";
        std::filesystem::create_directories(config_dir);
        for (const auto& entry : std::filesystem::directory_iterator(deployment_config()))
            std::filesystem::copy(entry.path(), config_dir / entry.path().filename(),
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The temporary stream closes at the end of this statement, so the list is on disk before
        // the logon server starts.
        std::ofstream(config_dir / "servers.json", std::ios::trunc)
            << "{ \"kinds\": [ { \"kind_id\": 310, \"sort_id\": 1, \"name\": \"mahjong\" } ],\n"
               "  \"servers\": [ { \"server_id\": 22, \"kind_id\": 310, \"sort_id\": 1, \"server_type\": 8, "
               "\"address\": \"127.0.0.1\", \"port\": "
            << game->port() << ", \"base_score\": 1, \"online_count\": 0, \"name\": \"private\" } ] }\n";
        start_reference_server(config_dir);
        server_port = std::to_string(logon_port());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the scripted server goes before the base fixture is torn down.
        game.reset();
        PlayProbe::TearDown();
    }

    // Waits until the scripted server has received `n` messages of that command.
    bool received(std::uint16_t main, std::uint16_t sub, std::size_t n)
    {
        // The count covers everything since the scripted server was created, across reconnections,
        // so the second logon or discard is awaited with n = 2 and not 1. After 20 seconds it
        // gives up and returns false, which lets the caller print the probe's log.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (game->received(main, sub).size() < n) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    std::uint8_t discarded(std::size_t n)
    {
        // Counts discards from 0 and takes the card from the first payload byte. Calling at()
        // throws when there is no such message, so wait with received for n + 1 of them first.
        return game->received(KQMJ::MDM_GF_GAME, KQMJ::SUB_C_OUT_CARD).at(n).payload.at(0);
    }

    // The three other chairs of table 0, as a private-room server shows them to the player.
    void seat_the_others()
    {
        // Chair 0 is left out because it is the player's own. Chair 1 becomes bot1 with 501 and
        // 601, chair 3 becomes bot3 with 503 and 603.
        for (std::uint16_t chair = 1; chair < 4; ++chair) {
            gametest::UserRecord user(500 + chair, 600 + chair, 0, chair, US_PLAYING);
            user.nickname = "bot" + std::to_string(chair);
            game->push(MDM_GR_USER, SUB_GR_USER_ENTER, gametest::user_enter(user));
        }
    }
    void push_room(std::uint32_t played)
    {
        CMD_GF_Private_Room_Info room;
        room.dwRoomNum = 321234;
        // The room has a single hand, so the case passes 0 while that hand is unfinished and 1
        // once it has ended.
        room.dwPlayCout = played;
        room.dwPlayTotal = 1;
        room.bGameRuleIdex = 0x4108A;
        room.bStartGame = 1;
        room.dwCreateUserID = 1;
        room.kWinLoseScore = { 0, 0, 0, 0 };
        game->push(MDM_GR_PRIVATE, SUB_GF_PRIVATE_ROOM_INFO, streamed(room));
    }
    template <typename Record>
    void push_game(std::uint16_t sub, const Record& record)
    {
        // Only for records of the game's own main command. Frame and private-room messages are
        // pushed directly with theirs.
        game->push(KQMJ::MDM_GF_GAME, sub, record_bytes(record));
    }

    std::unique_ptr<gametest::ScriptedGameServer> game;
};

TEST_F(DroppedLink, the_player_comes_back_to_the_restored_hand_and_finishes_the_room)
{
    using namespace KQMJ;
    ProgramRun probe;
    start_probe(probe, "player", { "--openid", "oPlayDrop", "--create" });
    // Seated at logon; the pending create answers the private information.
    ASSERT_TRUE(received(MDM_GR_PRIVATE, SUB_GR_CREATE_PRIVATE, 1)) << read_file(folder / "player.log");
    seat_the_others();
    // The status precedes the scene and matches its record: GS_MJ_FREE goes with CMD_S_StatusFree
    // here, GS_MJ_PLAY with CMD_S_StatusPlay after the reconnection.
    game->push(MDM_GF_FRAME, SUB_GF_GAME_STATUS, record_bytes(CMD_GF_GameStatus { GS_MJ_FREE, 0 }));
    game->push(MDM_GF_FRAME, SUB_GF_GAME_SCENE, record_bytes(CMD_S_StatusFree {}));
    push_room(0);

    const std::uint8_t hand[13] = { 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35 };
    CMD_S_GameStart start {};
    std::copy(std::begin(hand), std::end(hand), start.cards);
    start.leftCardCount = 55;
    push_game(SUB_S_GAME_START, start);
    CMD_S_SendCard draw {};
    draw.card = 0x33;
    draw.currentChair = 0;
    push_game(SUB_S_SEND_CARD, draw);
    ASSERT_TRUE(received(KQMJ::MDM_GF_GAME, SUB_C_OUT_CARD, 1)) << read_file(folder / "player.log");
    EXPECT_EQ(discarded(0), 0x33) << "the card just drawn";
    // The discard is sent back as the server's answer, since the scripted server has no game logic
    // to do it.
    push_game(SUB_S_OUT_CARD, CMD_S_OutCard { 0, 0x33 });
    // The same record is reused for the next seat's draw, so both the card and the chair are
    // replaced.
    draw.card = 0x01;
    draw.currentChair = 1;
    push_game(SUB_S_SEND_CARD, draw);

    // The link drops in the middle of the hand; the game manager logs on again by itself.
    ASSERT_TRUE(probe.wait_for_line(
        [](const std::string& line) { return line.rfind("{\"result\":\"draw\",\"chair\":1,", 0) == 0; }, 10s));
    game->drop_all();
    // Two, because the first logon is still in the count.
    ASSERT_TRUE(received(MDM_GR_LOGON, SUB_GR_LOGON_USERID, 2)) << read_file(folder / "player.log");
    // The new logon is served as a fresh arrival, so the other chairs, the status, the scene and
    // the room information are all pushed again.
    seat_the_others();
    CMD_S_StatusPlay play {};
    // The scene agrees with what was played before the drop and adds the move that was missed:
    // chair 0 has discarded 0x33, chair 1 has since discarded 0x19, and the turn is back at chair
    // 0.
    play.bankerChair = 0;
    play.currentChair = 0;
    play.outCardChair = 1;
    play.outCard = 0x19;
    play.leftCardCount = 52;
    play.discardCount[0] = 1;
    play.discardCards[0][0] = 0x33;
    play.discardCount[1] = 1;
    play.discardCards[1][0] = 0x19;
    // In hand order (no red dragon, which the Hongzhong table sorts to the left): 0x29 is rightmost.
    const std::uint8_t kept[14]
        = { 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x26, 0x28, 0x29 };
    // Fourteen cards mean that the player has already drawn and owes a discard. They differ from
    // the first hand (0x35 is gone, 0x26 and 0x28 are new), so the hand has to come from the scene
    // and not from what was held before the drop.
    play.handCount = 14;
    std::copy(std::begin(kept), std::end(kept), play.handCards);
    game->push(MDM_GF_FRAME, SUB_GF_GAME_STATUS, record_bytes(CMD_GF_GameStatus { GS_MJ_PLAY, 0 }));
    game->push(MDM_GF_FRAME, SUB_GF_GAME_SCENE, record_bytes(play));
    push_room(0);

    // On the restored table it is the player's turn with nothing drawn since: the rightmost card.
    ASSERT_TRUE(received(KQMJ::MDM_GF_GAME, SUB_C_OUT_CARD, 2)) << read_file(folder / "player.log");
    EXPECT_EQ(discarded(1), 0x29);
    push_game(SUB_S_OUT_CARD, CMD_S_OutCard { 0, 0x29 });
    CMD_S_GameEnd end {};
    const std::int64_t scores[4] = { -3, 3, 0, 0 };
    // Chair 0 loses what chair 1 wins, and the summary below repeats these scores because a room
    // of one hand has the same totals.
    std::copy(std::begin(scores), std::end(scores), end.totalScore);
    push_game(SUB_S_GAME_END, end);
    // Now the hands played equal the total of 1, and the final summary follows.
    push_room(1);
    CMD_GF_Private_End_Info summary;
    summary.lPlayerWinLose = { -3, 3, 0, 0 };
    summary.lPlayerAction.assign(32, 0);
    game->push(MDM_GR_PRIVATE, SUB_GF_PRIVATE_END, streamed(summary));

    // The final summary is answered by leaving the table.
    ASSERT_EQ(probe.wait(30s), 0) << read_file(folder / "player.log");
    EXPECT_EQ(game->received(MDM_GR_USER, SUB_GR_USER_STANDUP).size(), 1u);
    // received waits for at least n messages, so only this exact count, taken after the probe has
    // exited, rules out a third discard.
    EXPECT_EQ(game->received(KQMJ::MDM_GF_GAME, SUB_C_OUT_CARD).size(), 2u) << "one discard a turn";
    const std::vector<Line> lines = parse(probe.lines());
    std::vector<std::string> story;
    for (const Line& line : lines) {
        // Scenes count only when a hand is in progress, which keeps the free table's scene from
        // the start out of the story.
        if (line.result == "link-lost" || line.result == "room-end" || line.result == "hand-end"
            || line.result == "left" || (line.result == "scene" && line.json["playing"].GetBool()))
            story.push_back(line.result);
    }
    // Comparing the whole list fixes the order and also the number: one lost link, one restored
    // hand, one hand end.
    EXPECT_EQ(story, (std::vector<std::string> { "link-lost", "scene", "hand-end", "room-end", "left" }));
    const Line* restored = nullptr;
    for (const Line& line : lines) {
        if (line.result == "scene" && line.json["playing"].GetBool())
            restored = &line;
    }
    ASSERT_NE(restored, nullptr);
    // The 14 cards and the 52 left are the values put into the scene record above, read back from
    // what the probe printed.
    EXPECT_EQ(restored->numbers("cards").size(), 14u);
    EXPECT_EQ(restored->number("left"), 52);
    EXPECT_EQ(last(lines, "room-end")->numbers("totals"), (std::vector<std::int64_t> { -3, 3, 0, 0 }));
}

} // namespace
