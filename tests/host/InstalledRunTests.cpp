// The installed product, as a user meets it: `cmake --install` of this build into a fresh prefix,
// then the programs started from a folder outside the source tree, with nothing but the prefix
// to find their resources and settings in. kqmj-run starts the installed server, plays the headless
// demonstration room against the bots and stops the server again; a second run finds the same
// player in the same data folder.

#include "Shell.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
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

// The player ID and room cards the demonstration's transcript says it signed in with.
std::string user_id_in(const std::string& output)
{
    std::smatch found;
    static const std::regex user_id("signed in: .*, ID ([0-9]+),");
    return std::regex_search(output, found, user_id) ? found[1].str() : std::string();
}

int room_cards_in(const std::string& output)
{
    std::smatch found;
    static const std::regex cards("signed in: .*, room cards ([0-9]+)");
    return std::regex_search(output, found, cards) ? std::stoi(found[1].str()) : -1;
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
    // The installed settings with quick bots and rooms of one hand keep the two rooms short.
    Outcome config = shell("bash " + quoted(fs::path(KQ_SOURCE_DIR) / "tools/fast-config.sh") + " "
        + quoted(s_prefix / "share/kqmj/config") + " " + quoted(s_root / "config") + " 60 1");
    ASSERT_EQ(config.status, 0) << config.output;
    const std::string quick = "KQMJ_CONFIG=" + quoted(s_root / "config");

    Outcome first = run_outside(quoted(bin("kqmj-run")), quick);
    ASSERT_EQ(first.status, 0) << first.output;
    std::smatch started;
    ASSERT_TRUE(std::regex_search(first.output, started, std::regex("kqmj-server \\(pid ([0-9]+)\\)"))) << first.output;
    // The server the run started is gone with it.
    EXPECT_NE(::kill(std::stoi(started[1].str()), 0), 0);
    // Signed in as the desktop identity of the installed wechat.json, with its nickname; the room
    // is told hand by hand in words, to its end.
    EXPECT_NE(first.output.find("signed in: 长沙麻将王"), std::string::npos) << first.output;
    EXPECT_TRUE(std::regex_search(first.output, std::regex("hand 1: chair 0 deals; your tiles: (\\S+ ){12}\\S+\n")))
        << first.output;
    EXPECT_NE(first.output.find("hand 1 over: scores "), std::string::npos) << first.output;
    EXPECT_TRUE(std::regex_search(first.output, std::regex("room [0-9]{6} over after 1 hands: totals ")))
        << first.output;
    const std::string player = user_id_in(first.output);
    ASSERT_FALSE(player.empty()) << first.output;
    EXPECT_TRUE(fs::exists(s_root / "data/logon.sqlite"));
    EXPECT_TRUE(fs::exists(s_root / "data/logs/server.log"));
    EXPECT_TRUE(fs::exists(s_root / "data/logs/demo.jsonl"));

    Outcome second = run_outside(quoted(bin("kqmj-run")), quick);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(user_id_in(second.output), player) << second.output;
    // The first room cost its owner one room card.
    EXPECT_EQ(room_cards_in(second.output), room_cards_in(first.output) - 1) << second.output;
    // Nothing of either run is left in the data folder but the store and the last logs.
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
