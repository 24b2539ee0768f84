// The product end to end over loopback: kqmj-probe players at the real table screen play a
// whole private room through kqmj-server (four players, or one with the server's bots), then a
// player opens the records screen and replays a hand on the table, and the replay must show what
// the players saw: the player's dealt hand, every draw (by seat), discard, claim and win in
// order, and the hand's scores.

#include "tests/tools/PlayProbeFixture.h"

#include <array>
#include <tuple>

namespace {

using namespace std::chrono_literals;
using tooltest::Line;
using tooltest::ProgramRun;
using tooltest::read_file;
using tooltest::result_is;

// The players are the OAuth stub's four identities (the replay signs in through the logon screen
// as one of them), with openids of their own: the shipped ones differ only in their last
// character, which the 32-byte account field ("WeiXin" + openid) cuts off.
constexpr std::array<const char*, 4> kPlayers { "oE2EPlayer1", "oE2EPlayer2", "oE2EPlayer3", "oE2EPlayer4" };

// What every seat sees of a hand, in order: the seat of each draw (another seat's card is
// hidden), each discard, claim and win.
using Happening = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

std::vector<Happening> public_record(const std::vector<const Line*>& hand)
{
    std::vector<Happening> seen;
    for (const Line* line : hand) {
        const std::string& result = line->result;
        if (result == "draw")
            seen.emplace_back(result, line->number("chair"), 0, 0, 0);
        else if (result == "discard")
            seen.emplace_back(result, line->number("chair"), 0, 0, line->number("card"));
        else if (result == "operate")
            seen.emplace_back(
                result, line->number("chair"), line->number("provider"), line->number("code"), line->number("card"));
        else if (result == "win")
            seen.emplace_back(result, line->number("chair"), line->number("provider"), 0, line->number("card"));
    }
    return seen;
}

// The lines of hand `number`: from its deal to its hand-end, both included.
std::vector<const Line*> hand_lines(const std::vector<Line>& lines, std::int64_t number)
{
    std::vector<const Line*> hand;
    bool inside = false;
    for (const Line& line : lines) {
        if (line.result == "deal")
            inside = line.number("hand") == number;
        if (inside)
            hand.push_back(&line);
        if (inside && line.result == "hand-end")
            break;
    }
    return hand;
}

const Line* first_of(const std::vector<const Line*>& lines, const std::string& result)
{
    for (const Line* line : lines) {
        if (line->result == result)
            return line;
    }
    return nullptr;
}

class EndToEnd : public tooltest::PlayProbe {
protected:
    void adjust_config(const std::filesystem::path& config) override
    {
        std::string wechat = read_file(config / "wechat.json");
        for (std::size_t i = 0; i < kPlayers.size(); ++i) {
            const std::string shipped = "\"oKQMJ000000000000000000000" + std::to_string(i + 1) + "\"";
            const std::size_t at = wechat.find(shipped);
            ASSERT_NE(at, std::string::npos) << shipped;
            wechat.replace(at, shipped.size(), "\"" + std::string(kPlayers[i]) + "\"");
        }
        std::ofstream(config / "wechat.json", std::ios::trunc) << wechat;
    }

    // `player` looks back at hand `hand` of `room` through the records screen.
    std::vector<Line> replay(const char* player, std::int64_t room, int hand)
    {
        ProgramRun probe;
        const std::string log = "replay-" + std::to_string(hand) + ".log";
        EXPECT_TRUE(probe.start(KQ_PROBE_EXECUTABLE,
            { "replay", "--address", "127.0.0.1", "--port", server_port, "--config", config_dir.string(), "--oauth",
                "http://127.0.0.1:" + oauth_port, "--openid", player, "--room", std::to_string(room), "--hand",
                std::to_string(hand), "--timeout", "30" },
            folder / log));
        EXPECT_EQ(probe.wait(60s), 0) << read_file(folder / log);
        return tooltest::parse(probe.lines());
    }

    // The replay of hand `hand` shows what `player` printed of it while playing.
    void expect_replay_matches(const std::vector<Line>& played, const std::vector<Line>& replayed, int hand)
    {
        SCOPED_TRACE("hand " + std::to_string(hand));
        const std::vector<const Line*> seen = hand_lines(played, hand);
        std::vector<const Line*> shown;
        for (const Line& line : replayed)
            shown.push_back(&line);
        const Line* dealt = first_of(seen, "deal");
        const Line* replay_deal = first_of(shown, "deal");
        ASSERT_NE(dealt, nullptr);
        ASSERT_NE(replay_deal, nullptr);
        EXPECT_EQ(replay_deal->numbers("cards"), dealt->numbers("cards"));
        EXPECT_EQ(replay_deal->number("banker"), dealt->number("banker"));
        EXPECT_EQ(public_record(shown), public_record(seen));
        EXPECT_FALSE(public_record(shown).empty());
        const Line* settled = first_of(seen, "hand-end");
        const Line* replay_settled = first_of(shown, "hand-end");
        ASSERT_NE(settled, nullptr);
        ASSERT_NE(replay_settled, nullptr);
        EXPECT_EQ(replay_settled->numbers("scores"), settled->numbers("scores"));
        ASSERT_FALSE(replayed.empty());
        EXPECT_EQ(replayed.back().result, "replay-end");
    }

    std::int64_t room_of(const std::vector<Line>& lines)
    {
        const Line* room = tooltest::last(lines, "room-end");
        return room ? room->number("room") : -1;
    }
};

} // namespace

TEST_F(EndToEnd, four_players_play_a_room_to_its_end_and_replays_show_what_they_saw)
{
    start_server(-1);
    std::array<ProgramRun, 4> players;
    start_probe(players[0], "player0", { "--openid", kPlayers[0], "--create", "--hand-count", "0" });
    auto room_line = players[0].wait_for_line(result_is("room"), 30s);
    ASSERT_TRUE(room_line.has_value()) << read_file(folder / "player0.log");
    const std::string room = std::to_string(tooltest::parse(std::vector<std::string> { *room_line })[0].number("room"));
    for (std::size_t i = 1; i < players.size(); ++i)
        start_probe(players[i], "player" + std::to_string(i), { "--openid", kPlayers[i], "--join", room });

    std::array<std::vector<Line>, 4> lines;
    for (std::size_t i = 0; i < players.size(); ++i) {
        ASSERT_EQ(players[i].wait(90s), 0) << read_file(folder / ("player" + std::to_string(i) + ".log"));
        lines[i] = tooltest::parse(players[i].lines());
        SCOPED_TRACE("player " + std::to_string(i));
        tooltest::expect_a_consistent_room(lines[i], 2);
        EXPECT_EQ(std::to_string(room_of(lines[i])), room);
    }
    // One table: every seat saw the same hands and the same final summary.
    for (std::size_t i = 1; i < players.size(); ++i) {
        for (int hand = 1; hand <= 2; ++hand)
            EXPECT_EQ(public_record(hand_lines(lines[i], hand)), public_record(hand_lines(lines[0], hand)));
        EXPECT_EQ(tooltest::last(lines[i], "room-end")->numbers("totals"),
            tooltest::last(lines[0], "room-end")->numbers("totals"));
    }

    // The owner looks back at the second hand, a joiner at the first: each sees its own hand
    // dealt at the bottom of the table and everything else as it happened.
    const std::vector<Line> owner_view = replay(kPlayers[0], room_of(lines[0]), 2);
    expect_replay_matches(lines[0], owner_view, 2);
    const Line* listed = tooltest::last(owner_view, "room");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(std::to_string(listed->number("room")), room);
    EXPECT_EQ(listed->number("hands"), 2);
    expect_replay_matches(lines[2], replay(kPlayers[2], room_of(lines[2]), 1), 1);
}

TEST_F(EndToEnd, one_player_and_the_bots_play_a_room_and_its_replay_shows_what_the_player_saw)
{
    start_server(0);
    ProgramRun player;
    start_probe(player, "player", { "--openid", kPlayers[0], "--create", "--hand-count", "0" });
    ASSERT_EQ(player.wait(90s), 0) << read_file(folder / "player.log");
    const std::vector<Line> lines = tooltest::parse(player.lines());
    tooltest::expect_a_consistent_room(lines, 2);
    expect_replay_matches(lines, replay(kPlayers[0], room_of(lines), 1), 1);
}

TEST_F(EndToEnd, a_replay_of_a_room_not_in_the_records_ends_with_1_and_says_so)
{
    start_server(0);
    ProgramRun probe;
    ASSERT_TRUE(probe.start(KQ_PROBE_EXECUTABLE,
        { "replay", "--address", "127.0.0.1", "--port", server_port, "--config", config_dir.string(), "--oauth",
            "http://127.0.0.1:" + oauth_port, "--openid", kPlayers[1], "--timeout", "20" },
        folder / "replay.log"));
    EXPECT_EQ(probe.wait(60s), 1);
    const std::vector<Line> lines = tooltest::parse(probe.lines());
    const Line* error = tooltest::last(lines, "error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text("reason"), "the record list has no rooms");
}
