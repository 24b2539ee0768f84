// The logon part of the kqmj-server executable: announced, reachable, stopped by a signal.

#include "tests/server/logon/LogonFixture.h"
#include "tests/server/support/ServerProcess.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace logontest {

namespace {

using servertest::ServerProcess;

// Reads the port from the line the server prints when its logon part listens. The whole line has
// to match; 0 stands for any other line, which works because a listening socket never has port 0.
std::uint16_t logon_port(const std::string& line)
{
    std::smatch match;
    static const std::regex pattern("listening logon 127\\.0\\.0\\.1:(\\d+)");
    return std::regex_match(line, match, pattern) ? static_cast<std::uint16_t>(std::stoi(match[1])) : 0;
}

// The committed cipher constants with another map, step, addend and mask: a deployment of its own.
kqwire::CipherTables other_cipher()
{
    // Starts from the built-in tables so that the result differs from them in known places; the
    // seed multiplier stays as it is.
    kqwire::CipherTables builtin = kqwire::builtin_cipher_tables();
    std::array<std::uint8_t, 256> map {};
    // Reversing moves the map's values without adding or losing one, so a one-to-one map stays
    // one-to-one.
    std::reverse_copy(builtin.send_map.begin(), builtin.send_map.end(), map.begin());
    // Adding 2 keeps the step odd or even as it was, also when the byte wraps round.
    auto tables = kqwire::make_cipher_tables(map, static_cast<std::uint8_t>(builtin.map_step + 2),
        builtin.seed_multiplier, builtin.seed_addend ^ 0x1111u, builtin.key_mask ^ 0x5A5A5A5Au);
    // EXPECT and not ASSERT, because an ASSERT can stand only in a function that returns void. On
    // an error the failure is recorded and default tables are returned.
    EXPECT_FALSE(tables.is_error());
    return tables.value_or({});
}

// Writes the five values that make_cipher_tables() takes as the text of a cipher.json, so a test
// can hand a server the same tables that its own peer speaks.
std::string cipher_json(const kqwire::CipherTables& tables)
{
    std::string json = "{\"sendMap\":[";
    // The comma goes before each value but the first, which leaves none after the last.
    // to_string() writes each byte as a number, not as a character.
    for (std::size_t i = 0; i < tables.send_map.size(); ++i)
        json += (i ? "," : "") + std::to_string(tables.send_map[i]);
    json += "],\"mapStep\":" + std::to_string(tables.map_step);
    json += ",\"seedMultiplier\":" + std::to_string(tables.seed_multiplier);
    json += ",\"seedAddend\":" + std::to_string(tables.seed_addend);
    json += ",\"keyMask\":" + std::to_string(tables.key_mask) + "}";
    return json;
}

// Whether the server answers a logon request enciphered with `tables` (a server with other
// constants fails the packet's check and drops the link).
bool answers(std::uint16_t port, const kqwire::CipherTables& tables)
{
    // The peer speaks the given tables and knows nothing of the server's, so a reply proves that
    // the two agree.
    auto peer = kqsrv::LogonTestPeer::connect(port, "127.0.0.1", tables);
    if (peer.is_error())
        return false;
    // The password does not matter: a refusal is a reply too, and it comes through only if both
    // sides use the same tables.
    auto request = kqsrv::logon_request("WeiXinoKQMJcipher", "not checked");
    if (peer.value()->send_record(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, request).is_error())
        return false;
    // False covers both a dropped link and ten seconds without a reply.
    return !peer.value()->receive(std::chrono::seconds(10)).is_error();
}

// Runs the server twice on one data folder, once for each signal. The order matters: the SIGINT
// run registers the account, and the SIGTERM run has to find it there.
TEST(ServerAppLogon, serves_sign_ins_from_a_new_data_folder_and_stops_on_each_signal)
{
    kqsrv::LogonConfig config = deployment_config();
    // Three levels that do not exist yet, so the server has to create the whole path itself.
    std::filesystem::path data = scratch_folder(test_name()) / "not" / "there" / "yet";
    for (int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        ServerProcess server;
        // Port 0 lets the system pick a free port, so tests do not collide. The real number is
        // then known only from the line the server prints.
        ASSERT_TRUE(server.start(
            { "--logon-port", "0", "--data", data.string(), "--config", std::string(KQ_SOURCE_DIR) + "/config" }));
        std::uint16_t port = logon_port(server.read_line());
        ASSERT_NE(port, 0);
        // Registers when the server refuses the account as unknown. That gives one refusal in the
        // first run and none in the second.
        auto outcome = kqsrv::sign_in(port, "WeiXinoKQMJapp", config.settings.wechat_password, "应用");
        ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
        EXPECT_TRUE(outcome.value().success);
        EXPECT_TRUE(outcome.value().logon_finished);
        // The account made by the first run is found by the second.
        EXPECT_EQ(outcome.value().refusals.size(), signal == SIGINT ? 1u : 0u);
        // Status 0 means the server ended by its own exit and was not killed by the signal.
        // Waiting also keeps the next run from starting while this one still uses the folder.
        EXPECT_EQ(server.signal_and_wait(signal), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(data / "logon.sqlite"));
}

// Starts a server on a copy of the config folder for each case and varies cipher.json alone, so a
// difference in behaviour comes from that file.
TEST(ServerAppLogon, the_config_folder_supplies_the_cipher_tables)
{
    const kqwire::CipherTables builtin = kqwire::builtin_cipher_tables();
    const kqwire::CipherTables other = other_cipher();
    // If the two were equal, the check below that the other tables are refused would mean nothing.
    ASSERT_NE(other, builtin);
    struct Case {
        const char* what;
        std::optional<std::string> file; // cipher.json in the folder; none: no such file
        const kqwire::CipherTables* spoken; // the tables the server must speak; null: no start
    } cases[] = {
        { "a file of its own", cipher_json(other), &other },
        { "no file: the built-in tables", std::nullopt, &builtin },
        { "a broken file", std::string(R"({"sendMap":[0,0],"mapStep":1})"), nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder must come back empty for each case: copy_file() throws when its target
        // exists, and a cipher.json left from the first case would spoil the second.
        std::filesystem::path config = scratch_folder(test_name() + "-config");
        std::filesystem::create_directories(config);
        // Everything but cipher.json is copied, so the server finds its other files whether or not
        // a case writes one.
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KQ_SOURCE_DIR) + "/config")) {
            if (entry.path().filename() != "cipher.json")
                std::filesystem::copy_file(entry.path(), config / entry.path().filename());
        }
        // The stream is a temporary that closes at the end of its statement, so the file is
        // complete on disk before the server starts.
        if (c.file)
            std::ofstream(config / "cipher.json") << *c.file;

        ServerProcess server;
        ASSERT_TRUE(server.start(
            { "--logon-port", "0", "--data", scratch_folder(test_name()).string(), "--config", config.string() }));
        // The server ends by itself here, so there is no port to read and no signal to send.
        if (!c.spoken) {
            EXPECT_EQ(server.wait(), 1);
            continue;
        }
        std::uint16_t port = logon_port(server.read_line());
        ASSERT_NE(port, 0);
        EXPECT_TRUE(answers(port, *c.spoken));
        // Picks the tables that this case does not use. Without this half, a server that took both
        // sets would pass.
        EXPECT_FALSE(answers(port, *c.spoken == builtin ? other : builtin));
        EXPECT_EQ(server.signal_and_wait(SIGTERM), 0);
    }
}

// A folder without the files ends the server with status 1, the same as a broken cipher.json;
// options it cannot accept give 2, as the last test here checks.
TEST(ServerAppLogon, a_config_folder_without_the_logon_files_is_an_error)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({ "--logon-port", "0", "--data", scratch_folder(test_name()).string(), "--config",
        scratch_folder(test_name() + "-config").string() }));
    EXPECT_EQ(server.wait(), 1);
}

// "listening NAME 127.0.0.1:PORT" -> PORT when NAME is `part`.
std::uint16_t port_of(const std::string& line, const std::string& part)
{
    std::smatch match;
    // Built on each call because it depends on the part's name, which goes into the pattern
    // unescaped and so has to be a plain word.
    const std::regex pattern("listening " + part + " 127\\.0\\.0\\.1:(\\d+)");
    return std::regex_match(line, match, pattern) ? static_cast<std::uint16_t>(std::stoi(match[1])) : 0;
}

// A game logon (1,1) of a signed-in player: the replies up to the finish or the refusal.
std::vector<kqsrv::PeerMessage> game_logon(std::uint16_t port, std::uint32_t user_id, const std::string& password)
{
    // The record is 84 bytes, zeroed, so fields not written here stay 0 and zeros follow the
    // password. The last field starts at 82 and ends it exactly.
    std::vector<std::uint8_t> request(84, 0);
    kqwire::write_u32le(request.data(), 0x060A0003);
    kqwire::write_u32le(request.data() + 8, 0x06060003);
    kqwire::write_u32le(request.data() + 12, user_id);
    std::copy(password.begin(), password.end(), request.begin() + 16);
    kqwire::write_u16le(request.data() + 82, 310);
    std::vector<kqsrv::PeerMessage> replies;
    auto peer = kqsrv::LogonTestPeer::connect(port);
    // An empty list means that the link or the sending failed. A list without a final (1, 101) or
    // (1, 102) means that the replies stopped early.
    if (peer.is_error() || peer.value()->send(1, 1, request).is_error())
        return replies;
    for (;;) {
        auto message = peer.value()->receive(std::chrono::seconds(10));
        if (message.is_error())
            return replies;
        replies.push_back(message.release_value());
        // Both numbers are compared, because sub 101 or 102 under another main does not end the
        // logon.
        if (replies.back().main == 1 && (replies.back().sub == 101 || replies.back().sub == 102))
            return replies;
    }
}

// Signs in at the logon part and then uses the id and port it hands out to log on at the game
// part, as a client would.
TEST(ServerAppGame, runs_a_game_part_that_the_logon_parts_list_names_with_its_real_port)
{
    kqsrv::LogonConfig config = deployment_config();
    ServerProcess server;
    ASSERT_TRUE(server.start({ "--logon-port", "0", "--game-port", "0", "--game-type", "0", "--data",
        scratch_folder(test_name()).string(), "--config", std::string(KQ_SOURCE_DIR) + "/config" }));
    // The game part announces itself before the logon part, so the lines are read in that order. A
    // line of the other part would give 0.
    std::uint16_t game = port_of(server.read_line(), "game");
    std::uint16_t logon = port_of(server.read_line(), "logon");
    ASSERT_NE(game, 0);
    ASSERT_NE(logon, 0);
    auto outcome = kqsrv::sign_in(logon, "WeiXinoKQMJgameapp", config.settings.wechat_password, "游戏");
    ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
    ASSERT_EQ(outcome.value().servers.size(), 1u);
    // The server was started with game port 0, so the list can show this number only if it takes
    // the port really opened.
    EXPECT_EQ(+outcome.value().servers[0].serverPort, game);
    EXPECT_EQ(+outcome.value().servers[0].serverType, 0);
    auto replies = game_logon(game, outcome.value().success->userId, config.settings.wechat_password);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.front().sub, 100);
    EXPECT_EQ(replies.back().sub, 102);
    EXPECT_EQ(server.signal_and_wait(SIGTERM), 0);
}

// The first process runs a logon and a game part, the second a game part alone. They share nothing
// here but the data folder, so the second can know the player only from there.
TEST(ServerAppGame, game_processes_with_their_own_ids_share_one_data_folder)
{
    kqsrv::LogonConfig config = deployment_config();
    std::filesystem::path data = scratch_folder(test_name());
    const std::string config_dir = std::string(KQ_SOURCE_DIR) + "/config";
    ServerProcess first;
    ASSERT_TRUE(first.start({ "--logon-port", "0", "--game-port", "0", "--game-server-id", "1", "--data", data.string(),
        "--config", config_dir }));
    // Read and dropped, to get to the logon line behind it.
    port_of(first.read_line(), "game");
    std::uint16_t logon = port_of(first.read_line(), "logon");
    ServerProcess second;
    ASSERT_TRUE(second.start({ "--game-port", "0", "--game-server-id", "2", "--game-type", "8", "--data", data.string(),
        "--config", config_dir }));
    std::uint16_t other_game = port_of(second.read_line(), "game");
    ASSERT_NE(other_game, 0);

    // An account the first process registers logs on at the second one.
    auto outcome = kqsrv::sign_in(logon, "WeiXinoKQMJshared", config.settings.wechat_password, "共享");
    ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
    auto replies = game_logon(other_game, outcome.value().success->userId, config.settings.wechat_password);
    // Guards replies[1] below.
    ASSERT_GE(replies.size(), 3u);
    EXPECT_EQ(replies.back().sub, 102);
    // This 101 is not the refusal (1, 101): game_logon() would have stopped at that, and at least
    // one more reply follows.
    ASSERT_EQ(replies[1].sub, 101);
    // The type is the 16-bit number at offset 4 of this message, and 8 is what --game-type set.
    EXPECT_EQ(kqwire::read_u16le(replies[1].payload.data() + 4), 8) << "the private-room server's type";
    EXPECT_EQ(second.signal_and_wait(SIGTERM), 0);
    EXPECT_EQ(first.signal_and_wait(SIGTERM), 0);
}

// The first chair's 13 dealt tiles on a fresh kqmj-server started with `options`: four players
// sign in, log on to its game part, sit and get ready.
std::vector<std::uint8_t> first_deal_of(const std::vector<std::string>& options, const std::string& name)
{
    kqsrv::LogonConfig config = deployment_config();
    ServerProcess server;
    std::vector<std::string> arguments { "--logon-port", "0", "--game-port", "0", "--game-type", "0", "--data",
        scratch_folder(name).string(), "--config", std::string(KQ_SOURCE_DIR) + "/config" };
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!server.start(arguments))
        return {};
    std::uint16_t game = port_of(server.read_line(), "game");
    std::uint16_t logon = port_of(server.read_line(), "logon");
    std::vector<std::unique_ptr<kqsrv::LogonTestPeer>> peers;
    // Waits for one kind of message and drops those before it. On an error or after ten seconds
    // without a message it returns main 0xFFFF, which the checks below take as a failure.
    auto next = [](kqsrv::LogonTestPeer& peer, std::uint16_t main, std::uint16_t sub) {
        for (auto m = peer.receive(std::chrono::seconds(10)); !m.is_error();
             m = peer.receive(std::chrono::seconds(10))) {
            if (m.value().main == main && m.value().sub == sub)
                return m.release_value();
        }
        return kqsrv::PeerMessage { 0xFFFF, 0xFFFF, {} };
    };
    // Seats the players one after the other, so they come to the table in the same order in each
    // run.
    for (int i = 0; i < 4; ++i) {
        auto outcome
            = kqsrv::sign_in(logon, "WeiXinoSeed" + std::to_string(i), config.settings.wechat_password, "种子");
        if (outcome.is_error() || !outcome.value().success)
            return {};
        auto peer = kqsrv::LogonTestPeer::connect(game);
        if (peer.is_error())
            return {};
        // The same record as in game_logon(), which cannot be used here because its link closes
        // when it returns. These links have to stay open until the deal.
        std::vector<std::uint8_t> request(84, 0);
        kqwire::write_u32le(request.data(), 0x060A0003);
        kqwire::write_u32le(request.data() + 8, 0x06060003);
        kqwire::write_u32le(request.data() + 12, outcome.value().success->userId);
        std::copy(config.settings.wechat_password.begin(), config.settings.wechat_password.end(), request.begin() + 16);
        kqwire::write_u16le(request.data() + 82, 310);
        std::vector<std::uint8_t> sit(37, 0xFF);
        std::fill(sit.begin() + 4, sit.end(), 0);
        // The conditions run from left to right and stop at the first failure, so the seat is
        // asked for only after the logon has finished, and the next player starts only after this
        // one sits.
        if (peer.value()->send(1, 1, request).is_error() || next(*peer.value(), 1, 102).main != 1
            || peer.value()->send(3, 3, sit).is_error() || next(*peer.value(), 3, 102).main != 3)
            return {};
        peers.push_back(peer.release_value());
    }
    std::vector<std::uint8_t> option(9, 0);
    kqwire::write_u32le(option.data() + 1, 0x06060003);
    kqwire::write_u32le(option.data() + 5, 0x06060003);
    // A loop of its own, so that all four are seated before the first one gets ready.
    for (auto& peer : peers) {
        if (peer->send(100, 1, option).is_error() || peer->send(100, 2).is_error())
            return {};
    }
    kqsrv::PeerMessage deal = next(*peers[0], 200, 100);
    EXPECT_EQ(server.signal_and_wait(SIGTERM), 0);
    // Also catches the empty message that next() returns when no deal came.
    if (deal.payload.size() != 70)
        return {};
    // Bytes 12 to 24 are the 13 tiles; the end iterator points one past the last.
    return { deal.payload.begin() + 12, deal.payload.begin() + 25 };
}

// Three separate servers, each on its own data folder, so no run starts from what another left
// behind and the seed is the difference between them.
TEST(ServerAppGame, a_seed_on_the_command_line_deals_the_same_wall_again)
{
    std::vector<std::uint8_t> first = first_deal_of({ "--seed", "9" }, test_name() + "-a");
    std::vector<std::uint8_t> again = first_deal_of({ "--seed", "9" }, test_name() + "-b");
    std::vector<std::uint8_t> other = first_deal_of({ "--seed", "10" }, test_name() + "-c");
    // Needed before the comparison: two runs that failed would both give an empty list and count
    // as equal.
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// Checks that the server turns such options down before it serves, with status 2.
TEST(ServerAppGame, refuses_a_game_type_or_server_id_it_cannot_serve)
{
    // The third set ends in an option without a value. The --data appended below then stands where
    // its number should be.
    for (auto options : { std::vector<std::string> { "--game-port", "0", "--game-type", "5" },
             std::vector<std::string> { "--game-port", "0", "--game-server-id", "0" },
             std::vector<std::string> { "--game-port", "0", "--game-type" } }) {
        ServerProcess server;
        options.insert(options.end(), { "--data", scratch_folder(test_name()).string() });
        // This succeeds when the process starts; the refusal shows in its exit status.
        ASSERT_TRUE(server.start(options));
        // options[2] is the option under test in each of the three sets, so a failure names it.
        EXPECT_EQ(server.wait(), 2) << options[2];
    }
}

} // namespace

} // namespace logontest
