#pragma once
// kqmj-server run as a process with fast bots and short rooms, and kqmj-probe players against
// it: what the play and end-to-end tests share.

#include "tests/platform/PlatformTestSupport.h"
#include "tests/tools/ProbeLines.h"
#include "tests/tools/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tooltest {

using namespace std::chrono_literals;

// What a played room must show, whoever the player: every tapped discard came back from the
// server as that seat's discard of that card, every pass or hu answered an offer, the room's
// totals are the sum of its hands, and the player left at the end.
inline void expect_a_consistent_room(const std::vector<Line>& lines, std::int64_t hands)
{
    EXPECT_EQ(count(lines, "deal"), static_cast<std::size_t>(hands));
    EXPECT_EQ(count(lines, "hand-end"), static_cast<std::size_t>(hands));
    std::vector<std::int64_t> sums(4, 0);
    for (const Line& line : lines) {
        if (line.result != "hand-end")
            continue;
        const std::vector<std::int64_t> scores = line.numbers("scores");
        ASSERT_EQ(scores.size(), 4u);
        for (std::size_t chair = 0; chair < 4; ++chair)
            sums[chair] += scores[chair];
    }
    const Line* end = last(lines, "room-end");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->numbers("totals"), sums);
    EXPECT_EQ(end->number("hands"), hands);

    std::int64_t own_chair = -1;
    bool offered = false;
    std::size_t discards = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.result == "offer" || (line.result == "draw" && line.number("mask") > 0))
            offered = true;
        if (line.result != "action")
            continue;
        const std::string action = line.text("action");
        if (action == "pass" || action == "hu" || action == "xiaohu") {
            EXPECT_TRUE(offered) << "line " << i << ": " << action << " with nothing offered";
            offered = false;
        }
        if (action != "discard")
            continue;
        ++discards;
        // The server's answer names the seat and the card; nothing else of that seat comes between.
        bool answered = false;
        for (std::size_t k = i + 1; k < lines.size() && !answered; ++k) {
            if (lines[k].result == "discard" && lines[k].number("card") == line.number("card")) {
                answered = own_chair < 0 || lines[k].number("chair") == own_chair;
                own_chair = lines[k].number("chair");
            }
            if (lines[k].result == "hand-end" || lines[k].result == "draw")
                break;
        }
        EXPECT_TRUE(answered) << "line " << i << ": discard of " << line.number("card") << " not played";
    }
    EXPECT_GT(discards, 0u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().result, "left");
}

class PlayProbe : public platformtest::PlatformFixture {
protected:
    // The deployment's settings with fast bots and rooms of two hands (choice 0) or three (1).
    std::filesystem::path quick_config()
    {
        std::filesystem::path config = folder / "config";
        std::filesystem::create_directories(config);
        for (const auto& entry : std::filesystem::directory_iterator(deployment_config()))
            std::filesystem::copy(entry.path(), config / entry.path().filename(),
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::string game = read_file(config / "game.json");
        game = std::regex_replace(game, std::regex("\"bot_delay_ms\": *\\[[^\\]]*\\]"), "\"bot_delay_ms\": [ 0, 20 ]");
        game = std::regex_replace(game, std::regex("\"hand_choices\": *\\[[^\\]]*\\]"),
            "\"hand_choices\": [ { \"hands\": 2, \"room_cards\": 1 }, { \"hands\": 3, \"room_cards\": 1 } ]");
        std::ofstream(config / "game.json", std::ios::trunc) << game;
        return config;
    }

    // A case's own changes to the settings, before the server reads them.
    virtual void adjust_config(const std::filesystem::path&) { }

    // kqmj-server with its logon, game (private rooms), OAuth stub and bots after `bots` seconds
    // (no bots when below 0).
    void start_server(int bots)
    {
        config_dir = quick_config();
        adjust_config(config_dir);
        std::vector<std::string> arguments { "--config", config_dir.string(), "--data", (folder / "data").string(),
            "--logon-port", "0", "--game-port", "0", "--oauth-port", "0", "--game-type", "8", "--seed", "7" };
        if (bots >= 0)
            arguments.insert(arguments.end(), { "--bots", std::to_string(bots) });
        ASSERT_TRUE(server.start(std::string(KQ_SERVER_EXECUTABLE), arguments, folder / "server.log"));
        auto port_of = [this](const std::string& part) -> std::string {
            auto line = server.wait_for_line(
                [&](const std::string& text) { return text.rfind("listening " + part + " ", 0) == 0; }, 30s);
            return line ? line->substr(line->rfind(':') + 1) : std::string();
        };
        server_port = port_of("logon");
        ASSERT_FALSE(server_port.empty()) << read_file(folder / "server.log");
        ASSERT_FALSE(port_of("game").empty()) << read_file(folder / "server.log");
        oauth_port = port_of("oauth");
        ASSERT_FALSE(oauth_port.empty()) << read_file(folder / "server.log");
    }

    void start_probe(ProgramRun& probe, const std::string& name, std::vector<std::string> arguments)
    {
        std::vector<std::string> all { "play", "--address", "127.0.0.1", "--port", server_port, "--config",
            config_dir.string(), "--timeout", "60" };
        all.insert(all.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(probe.start(KQ_PROBE_EXECUTABLE, all, folder / (name + ".log")));
    }

    ProgramRun server;
    std::filesystem::path config_dir;
    std::string server_port;
    std::string oauth_port;
};

} // namespace tooltest
