// The installed product, as a user meets it: `cmake --install` of this build into a fresh prefix,
// then the programs started from a folder outside the source tree, with nothing but the prefix
// to find their resources and settings in. kqmj-run starts the installed server, runs the headless
// demonstration (a room played against the bots) and stops the server again; a second run finds
// the same player in the same data folder.

#include "Shell.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using host_test::Outcome;
using host_test::quoted;
using host_test::shell;

namespace {

class InstalledRun : public ::testing::Test {
protected:
    // Each case installs afresh into a folder of its own: CTest runs the cases as separate
    // processes, side by side.
    void SetUp() override
    {
        s_root = fs::path(std::getenv("KQ_TEST_TMP")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(s_root);
        fs::create_directories(s_root / "elsewhere");
        s_prefix = s_root / "prefix";
        // Stripped: the copies of the programs are all that takes room, and three cases run at once.
        Outcome install = shell("cmake --install " + quoted(KQ_BINARY_DIR) + " --strip --prefix " + quoted(s_prefix));
        ASSERT_EQ(install.status, 0) << install.output;
    }

    // The prefix goes in any case (its programs are copies of the build's); a failed case keeps
    // its data folder and logs.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(HasFailure() ? s_prefix : s_root, ignored);
    }

    // A command run from a folder that is neither the source tree nor the build folder, with a
    // data folder of the test's own and no display.
    static Outcome run_outside(const std::string& command, const std::string& environment = {})
    {
        return shell("cd " + quoted(s_root / "elsewhere") + " && unset DISPLAY WAYLAND_DISPLAY KQMJ_RESOURCES && "
            + "KQMJ_DATA=" + quoted(s_root / "data") + " HOME=" + quoted(s_root / "home") + " " + environment + " "
            + command);
    }

    static fs::path bin(const char* program) { return s_prefix / "bin" / program; }

    static inline fs::path s_root;
    static inline fs::path s_prefix;
};

// A number the run printed in the probe's sign-in line ({"result":"user",...}).
std::string user_value(const std::string& output, const std::string& name)
{
    std::smatch found;
    const std::regex user("\\{\"result\":\"user\",.*\"" + name + "\":([0-9]+)");
    return std::regex_search(output, found, user) ? found[1].str() : std::string();
}

} // namespace

TEST_F(InstalledRun, host_and_server_run_on_the_installed_pack_and_settings)
{
    for (const char* program : { "kqmj-host", "kqmj-server", "kqmj-probe", "kqmj-run" })
        EXPECT_TRUE(fs::exists(bin(program))) << program;

    Outcome host = run_outside(quoted(bin("kqmj-host")) + " --headless --fast --frames 20");
    EXPECT_EQ(host.status, 0) << host.output;
    EXPECT_NE(host.output.find("scene 1 shown"), std::string::npos) << host.output;
    // Module, not the gallery; the bridge got its settings from the installed config folder.
    EXPECT_EQ(host.output.find("showing the gallery"), std::string::npos) << host.output;
    EXPECT_EQ(host.output.find("no host bridge"), std::string::npos) << host.output;

    // No --config: the logon part needs logon.json, which only the prefix has.
    const std::string out = (s_root / "server.out").string();
    Outcome server = run_outside(quoted(bin("kqmj-server")) + " --logon-port 0 --data " + quoted(s_root / "server-data")
        + " >" + out + " & pid=$!; until grep -q \"^listening logon\" " + out
        + "; do kill -0 $pid || exit 9; sleep 0.05; done; kill -TERM $pid; wait $pid");
    EXPECT_EQ(server.status, 0) << server.output;
    EXPECT_TRUE(fs::exists(s_root / "server-data/logon.sqlite"));
}

TEST_F(InstalledRun, a_headless_run_plays_a_room_against_the_bots_and_a_second_run_finds_the_same_player)
{
    // The installed settings with bots that answer at once and rooms of two hands keep it short.
    const fs::path config = s_root / "config";
    fs::copy(s_prefix / "share/kqmj/config", config, fs::copy_options::recursive);
    std::ifstream in(config / "game.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string game
        = std::regex_replace(text.str(), std::regex("\"bot_delay_ms\": *\\[[^\\]]*\\]"), "\"bot_delay_ms\": [ 0, 20 ]");
    game = std::regex_replace(game, std::regex("\"hands\": *8,"), "\"hands\": 2,");
    ASSERT_NE(game, text.str());
    std::ofstream(config / "game.json", std::ios::trunc) << game;
    const std::string settings = "KQMJ_CONFIG=" + quoted(config) + " KQMJ_BOTS=0";

    Outcome first = run_outside(quoted(bin("kqmj-run")), settings);
    ASSERT_EQ(first.status, 0) << first.output;
    std::smatch started;
    ASSERT_TRUE(std::regex_search(first.output, started, std::regex("kqmj-server \\(pid ([0-9]+)\\)"))) << first.output;
    // The server the run started is gone with it.
    EXPECT_NE(::kill(std::stoi(started[1].str()), 0), 0);
    // The desktop identity of the installed wechat.json, registered with its nickname, played the
    // room on the table screen to its final summary.
    EXPECT_NE(first.output.find("\"nickname\":\"长沙麻将王\""), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("{\"result\":\"room-end\""), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("{\"result\":\"left\",\"hands\":2}"), std::string::npos) << first.output;
    const std::string player = user_value(first.output, "userId");
    ASSERT_FALSE(player.empty()) << first.output;
    EXPECT_TRUE(fs::exists(s_root / "data/logon.sqlite"));
    EXPECT_TRUE(fs::exists(s_root / "data/logs/server.log"));

    Outcome second = run_outside(quoted(bin("kqmj-run")), settings);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(user_value(second.output, "userId"), player) << second.output;
    // The first room cost its owner one room card.
    EXPECT_EQ(std::stoi(user_value(second.output, "insure")), std::stoi(user_value(first.output, "insure")) - 1)
        << second.output;
    // Nothing of either run is left in the data folder but the store and the last log.
    EXPECT_TRUE(fs::is_empty(s_root / "data/runs"));
}

TEST_F(InstalledRun, a_taken_port_is_named_and_the_run_fails)
{
    int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    Outcome run = run_outside(quoted(bin("kqmj-run")), "KQMJ_LOGON_PORT=" + std::to_string(port));
    ::close(taken);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("kqmj-server did not start"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("a port is taken"), std::string::npos) << run.output;
}
