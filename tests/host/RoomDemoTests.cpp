// The host's room demonstration off-screen, through tools/run-host.sh as the README's picture
// script runs it: signed in, a room created from home, the bots fill it, and the host plays its
// own turns by tapping the drawn card; the capture is the table averaged down to 640x360.

#include "Shell.h"

#include "engine/media/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the demonstration for three own discards in a room of its own under `name`, with the
// server's walls from `seed` (0: random), checks its transcript and capture, and returns it.
std::string play_three_own_turns(const std::string& name, unsigned seed)
{
    const fs::path out = fs::path(std::getenv("KQ_TEST_TMP")) / name;
    fs::remove_all(out);
    const fs::path source = KQ_SOURCE_DIR;
    const std::string run = "bash " + host_test::quoted(source / "tools/fast-config.sh") + " "
        + host_test::quoted(source / "config") + " " + host_test::quoted(out / "config")
        + " && KQMJ_HEADLESS=1 KQMJ_BOTS=0" + (seed ? " KQMJ_SEED=" + std::to_string(seed) : std::string())
        + " KQMJ_DATA=" + host_test::quoted(out / "data") + " KQMJ_CONFIG=" + host_test::quoted(out / "config")
        + " bash " + host_test::quoted(source / "tools/run-host.sh") + " " + host_test::quoted(KQ_BINARY_DIR)
        + " --create-room --discards 3 --capture-shrink 2 --capture " + host_test::quoted(out / "table.png");
    host_test::Outcome outcome = host_test::shell(run);
    EXPECT_EQ(outcome.status, 0) << outcome.output;

    // Every own turn names the card it drew, and that card is the one the table then shows
    // discarded: the taps played the drawn card, not a neighbour.
    std::vector<std::pair<std::string, std::string>> played;
    std::istringstream lines(outcome.output);
    std::string line, drawn;
    const std::string drew = "your turn: 14 cards, drew ", discarded = "you discarded ";
    while (std::getline(lines, line)) {
        if (auto at = line.find(drew); at != std::string::npos)
            drawn = line.substr(at + drew.size());
        if (auto at = line.find(discarded); at != std::string::npos)
            played.emplace_back(drawn, line.substr(at + discarded.size()));
    }
    EXPECT_EQ(played.size(), 3u) << outcome.output;
    for (const auto& [card_drawn, card_played] : played)
        EXPECT_EQ(card_drawn, card_played) << outcome.output;

    auto picture = engine::load_image((out / "table.png").string());
    EXPECT_FALSE(picture.is_error()) << picture.error().message;
    if (!picture.is_error()) {
        EXPECT_EQ(picture.value().width, 640);
        EXPECT_EQ(picture.value().height, 360);
    }
    return outcome.output;
}

} // namespace

TEST(RoomDemo, plays_the_drawn_card_of_each_own_turn_and_captures_the_table_small)
{
    play_three_own_turns("room-demo", 0);
}

// The walls of seed 8 give a bot a self-drawn win before the local seat's third discard: the
// demonstration starts the next hand from the settlement and plays its third turn there.
TEST(RoomDemo, plays_on_into_the_next_hand_when_a_seat_wins_first)
{
    const std::string output = play_three_own_turns("room-demo-early-win", 8);
    EXPECT_NE(output.find("table: hand over"), std::string::npos) << "the seed no longer ends the hand early\n"
                                                                  << output;
}
