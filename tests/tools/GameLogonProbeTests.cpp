// kqmj-probe game-logon end to end: the executable signs in at the reference logon server, whose
// server list names a scripted game server, and logs on, quick-sits, stands up and leaves there.

#include "tests/GameLib/Kernel/ScriptedGameServer.h"
#include "tests/platform/PlatformTestSupport.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

using platformtest::PlatformFixture;

// Runs the probe executable once or twice per case through a shell pipe and judges each run by its
// exit code and the JSON lines it prints. A case creates the scripted game server first, because
// start_with_game_server writes that server's port into servers.json before the reference server
// starts, and then splices the fixture's address arguments into the command for run_probe. What
// run_probe returns begins after the sign-in's "complete" line, so the expected lists open with
// the choice of a server. Single fields are then read with number, and the first case also counts
// the messages that reached the game server.
struct ProbeRun {
    int exit_code { -1 };
    std::vector<std::string> results; // the "result" of each line after the sign-in, in order
    std::vector<std::string> lines;
};

// Blocks until the probe has closed its output and exited. The arguments and the folder path reach
// the shell unquoted, so neither may hold spaces or shell characters that are not meant as such. A
// second run in the same folder overwrites probe.log.
ProbeRun run_probe(const std::string& arguments, const std::filesystem::path& folder)
{
    std::string command = std::string(KQ_PROBE_EXECUTABLE) + " " + arguments + " 2>" + (folder / "probe.log").string();
    ProbeRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // The exit code is still -1 here, which differs from both codes the cases expect.
    if (!pipe)
        return run;
    // A line longer than 65535 characters would arrive in pieces and fail the JSON check below.
    char buffer[65536];
    bool signed_in = false;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        rapidjson::Document document;
        document.Parse(line.c_str());
        EXPECT_TRUE(!document.HasParseError() && document.IsObject() && document.HasMember("result")) << line;
        // EXPECT_TRUE records a failure but does not stop the loop, so the same condition is
        // tested again to keep a bad line away from document["result"].
        if (document.HasParseError() || !document.IsObject() || !document.HasMember("result"))
            continue;
        std::string result = document["result"].GetString();
        if (signed_in) {
            run.results.push_back(result);
            run.lines.push_back(line);
        }
        // Set after the line was stored, so "complete" itself stays out of the results. If the
        // sign-in never completes, both lists stay empty.
        signed_in = signed_in || result == "complete";
    }
    int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Returns -1 for a member that is absent or not an integer, so an expected 0, as for the table and
// chair, cannot be met by a missing field. The line must be a JSON object, as those kept by
// run_probe are.
std::int64_t number(const std::string& line, const char* name)
{
    rapidjson::Document document;
    document.Parse(line.c_str());
    return document.HasMember(name) && document[name].IsInt64() ? document[name].GetInt64() : -1;
}

using Results = std::vector<std::string>;

class GameLogonProbe : public PlatformFixture {
protected:
    // The deployment's configuration with a server list of two game servers: the scripted one
    // as an ordinary room (id 21) and a private-room server (id 22) on the same port.
    void start_with_game_server(std::uint16_t game_port)
    {
        std::filesystem::path config = folder / "config";
        std::filesystem::create_directories(config);
        for (const auto& entry : std::filesystem::directory_iterator(deployment_config()))
            std::filesystem::copy(entry.path(), config / entry.path().filename());
        // Truncates the copy of servers.json that the loop above may have brought along.
        std::ofstream servers(config / "servers.json", std::ios::trunc);
        std::string port = std::to_string(game_port);
        servers << "{ \"kinds\": [ { \"kind_id\": 310, \"sort_id\": 1, \"name\": \"mahjong\" } ],\n"
                   "  \"servers\": [\n"
                   "    { \"server_id\": 21, \"kind_id\": 310, \"sort_id\": 1, \"server_type\": 0, \"address\": "
                   "\"127.0.0.1\", \"port\": "
                << port
                << ", \"base_score\": 1, \"online_count\": 0, \"name\": \"room\" },\n"
                   "    { \"server_id\": 22, \"kind_id\": 310, \"sort_id\": 2, \"server_type\": 8, \"address\": "
                   "\"127.0.0.1\", \"port\": "
                << port << ", \"base_score\": 1, \"online_count\": 0, \"name\": \"private\" } ] }\n";
        // Flushes the list to disk before the reference server is started on this folder.
        servers.close();
        start_reference_server(config);
        address = "--address 127.0.0.1 --port " + std::to_string(logon_port()) + " --timeout 20";
    }
    // Connection arguments shared by the probe runs, empty until start_with_game_server has run.
    std::string address;
};

TEST_F(GameLogonProbe, logs_on_quick_sits_stands_up_and_leaves)
{
    gametest::ScriptedGameServer game;
    start_with_game_server(game.port());
    ProbeRun run = run_probe("game-logon " + address + " --openid oGameProbe", folder);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.results,
        (Results { "server", "game-logon-success", "room-config", "own-user", "game-logon-finish", "own-status",
            "seated", "own-status", "user-left", "left" }));
    // Results and lines grow together, so an index means the same in both: 0 is "server", 2 is
    // "room-config" and 6 is "seated". Reading index 6 needs at least seven lines.
    ASSERT_GE(run.lines.size(), 7u);
    // Without --type the probe takes the ordinary room 21, not the private-room server 22.
    EXPECT_EQ(number(run.lines[0], "serverId"), 21);
    EXPECT_EQ(number(run.lines[2], "tableCount"), 2);
    EXPECT_EQ(number(run.lines[2], "chairCount"), 4);
    EXPECT_EQ(number(run.lines[6], "table"), 0);
    EXPECT_EQ(number(run.lines[6], "chair"), 0);

    // Exactly one logon, one sit-down and one stand-up reached the game server.
    EXPECT_EQ(game.received(MDM_GR_LOGON, SUB_GR_LOGON_USERID).size(), 1u);
    EXPECT_EQ(game.received(MDM_GR_USER, SUB_GR_USER_SITDOWN).size(), 1u);
    EXPECT_EQ(game.received(MDM_GR_USER, SUB_GR_USER_STANDUP).size(), 1u);
}

TEST_F(GameLogonProbe, reports_a_refusal_and_a_missing_server_type_with_exit_code_1)
{
    gametest::ScriptedGameServer::Script script;
    script.refuse = std::make_pair(2, "account locked");
    gametest::ScriptedGameServer game(script);
    start_with_game_server(game.port());
    ProbeRun refused = run_probe("game-logon " + address + " --openid oGameProbe", folder);
    EXPECT_EQ(refused.exit_code, 1);
    ASSERT_EQ(refused.results, (Results { "server", "refused", "message" }));
    EXPECT_NE(refused.lines[1].find("account locked"), std::string::npos);

    // The list holds types 0 and 8 only, so asking for 4 ends before a "server" line is printed.
    ProbeRun missing = run_probe("game-logon " + address + " --openid oGameProbe --type 4", folder);
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.results, (Results { "error" }));
}

TEST_F(GameLogonProbe, a_private_room_server_leaves_unseated)
{
    gametest::ScriptedGameServer::Script script;
    script.seat_on_sit = false;
    gametest::ScriptedGameServer game(script);
    start_with_game_server(game.port());
    ProbeRun run = run_probe("game-logon " + address + " --openid oGameProbe --type 8", folder);
    EXPECT_EQ(run.exit_code, 0);
    // Compared with the seated run, "not-seated" stands in place of "own-status", "seated" and the
    // second "own-status". Staying unseated still counts as success.
    EXPECT_EQ(run.results,
        (Results { "server", "game-logon-success", "room-config", "own-user", "game-logon-finish", "not-seated",
            "user-left", "left" }));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(number(run.lines[0], "serverId"), 22);
}

} // namespace
