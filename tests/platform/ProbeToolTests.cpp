// kqmj-probe end to end: the executable against the reference logon server, its output parsed
// line by line.

#include "tests/platform/PlatformTestSupport.h"
#include "tools/kqmj-probe/ProbeJson.h"
#include "tools/kqmj-probe/ProbeOptions.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <sys/wait.h>

namespace platformtest {

namespace {

// Runs the probe executable against a reference logon server and checks its exit code and the JSON
// lines it prints, then tests option parsing and JSON output in process. The fixture starts the
// server and builds the connection options; run_probe adds them to a command, collects stdout line
// by line and waits for the exit status. Tests compare the sequence of "result" values first, then
// pick single fields out of a line with member. Within one test the server's accounts persist, so
// a second run sees what the first one registered.
struct ProbeRun {
    // Stays -1 when the pipe cannot be opened or the process is ended by a signal; a normal exit
    // gives 0 to 255.
    int exit_code { -1 };
    // Shares its indexes with lines only while every line passes the JSON check, because a line
    // that fails is kept in lines alone.
    std::vector<std::string> results; // the "result" of each line, in order
    std::vector<std::string> lines;
};

// Runs the probe with `arguments` (the log goes to a file of the scratch folder).
ProbeRun run_probe(const std::string& arguments, const std::filesystem::path& folder)
{
    // The shell splits this string, so a value with spaces needs quotes, as in --nickname 'Probe
    // Tool Seven'. Stderr goes to the log file, which keeps log text out of the parsed output;
    // each run overwrites it.
    std::string command = std::string(KQ_PROBE_EXECUTABLE) + " " + arguments + " 2>" + (folder / "probe.log").string();
    ProbeRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[65536];
    // fgets takes at most 65535 characters at a time, so a longer line would arrive in pieces and
    // fail the JSON check.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        rapidjson::Document document;
        document.Parse(line.c_str());
        // An ASSERT would not compile here, since it returns void from a function that returns a
        // value. The condition is therefore tested again before the member is read.
        EXPECT_TRUE(!document.HasParseError() && document.IsObject() && document.HasMember("result")) << line;
        if (!document.HasParseError() && document.IsObject() && document.HasMember("result"))
            run.results.push_back(document["result"].GetString());
        run.lines.push_back(line);
    }
    // pclose waits for the process to end and returns a wait status, from which the exit code
    // still has to be extracted.
    int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives a member as text whatever its JSON type, so the integer 310 and the string "310" compare
// alike. An unparsable line or absent member gives "<missing>", and a value that is neither a
// string nor a 64-bit integer gives "<other>".
std::string member(const std::string& line, const char* name)
{
    rapidjson::Document document;
    document.Parse(line.c_str());
    if (document.HasParseError() || !document.HasMember(name))
        return "<missing>";
    const rapidjson::Value& value = document[name];
    if (value.IsString())
        return value.GetString();
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    return "<other>";
}

using Results = std::vector<std::string>;

class ProbeTool : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // Started before the options are built, because they contain the server's port.
        start_reference_server();
        // The probe's deployment (account password, cipher tables) is the one the server was given.
        address = "--address 127.0.0.1 --port " + std::to_string(logon_port()) + " --timeout 30 --config "
            + deployment_config().string();
    }
    std::string address;
};

TEST_F(ProbeTool, login_signs_in_like_the_logon_scene_and_prints_each_result)
{
    // The openid is new to this server, so the first logon fails and the probe registers it; that
    // is why "logon-failure" and "register" lead the results.
    ProbeRun first = run_probe("login " + address + " --openid oProbeTool --nickname 'Probe Tool Seven'", folder);
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_EQ(first.results,
        (Results { "logon-failure", "register", "user", "kind", "server", "complete", "change-success",
            "change-success", "account" }));
    // Fatal, because the indexes up to 8 below would run past the end of a shorter output.
    ASSERT_EQ(first.lines.size(), 9u);
    // The 16-character nickname comes back as its first six characters, trailing space included.
    EXPECT_EQ(member(first.lines[2], "nickname"), "Probe ");
    EXPECT_EQ(member(first.lines[2], "accounts"), "WeiX***") << "the account name is masked";
    EXPECT_EQ(member(first.lines[3], "kindId"), "310");
    EXPECT_EQ(member(first.lines[8], "nickname"), "Probe ") << "the scene's name change went through";
    // The store keeps the account under "WeiXin" followed by the openid. An error means the lookup
    // failed, while an empty value means there is no such account, so both are ruled out before
    // the dereference.
    auto account = store->find_account("WeiXinoProbeTool");
    ASSERT_FALSE(account.is_error());
    ASSERT_TRUE(account.value());
    EXPECT_EQ(member(first.lines[2], "userId"), std::to_string(account.value()->user_id));

    // The account now exists, so the same openid signs in at once, with no failure or registration
    // line.
    ProbeRun again = run_probe("profile " + address + " --openid oProbeTool", folder);
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(
        again.results, (Results { "user", "kind", "server", "complete", "account", "profile", "individual-info" }));
}

TEST_F(ProbeTool, notices_come_in_the_order_asked_and_a_missing_one_fails_the_run)
{
    // The unknown key in the middle still gets its own line, with code 1, and does not stop the
    // third request; it only turns the exit code to 1. Without an openid no sign-in lines appear.
    ProbeRun run = run_probe("notice " + address + " --key KQ_QF_SHOP --key KQ_NOPE --key GameScriptNotic", folder);
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(run.results, (Results { "notice", "notice", "notice" }));
    EXPECT_EQ(member(run.lines[0], "text"), "房卡购买请联系客服。");
    EXPECT_EQ(member(run.lines[1], "code"), "1");
    EXPECT_EQ(member(run.lines[2], "key"), "GameScriptNotic");
}

TEST_F(ProbeTool, records_of_the_signed_in_player_and_usage_errors)
{
    ProbeRun run = run_probe("records " + address + " --openid oProbeRecords", folder);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(
        run.results, (Results { "logon-failure", "register", "user", "kind", "server", "complete", "room-list" }));

    // Usage errors exit with 2, which sets them apart from the 1 of a run whose request failed.
    EXPECT_EQ(run_probe("login --address 127.0.0.1 --port 1", folder).exit_code, 2) << "no --openid";
    EXPECT_EQ(run_probe("login --address localhost --port 1 --openid x", folder).exit_code, 2) << "numeric IPv4 only";
    EXPECT_EQ(run_probe("dance " + address, folder).exit_code, 2);
}

TEST(ProbeOptions, each_command_takes_its_options_and_those_of_the_program_before_or_after_it)
{
    using kqprobe::Command;
    // An option given twice keeps its last value, so "o1" replaces "o0". The timeout stands before
    // the command to show that program options are taken there too.
    auto login = kqprobe::ProbeOptions::parse(
        { "--timeout", "3", "login", "--address", "127.0.0.1", "--port", "9", "--openid", "o0", "--openid", "o1",
            "--nickname", "Nick", "--gender", "2", "--head", "http://h/1.png", "--logon-config", "l.json" });
    ASSERT_FALSE(login.is_error()) << login.error().message;
    EXPECT_EQ(login.value().command, Command::Login);
    EXPECT_EQ(login.value().address, "127.0.0.1");
    EXPECT_EQ(login.value().port, 9);
    EXPECT_EQ(login.value().timeout_seconds, 3);
    EXPECT_EQ(login.value().logon_config, "l.json");
    EXPECT_EQ(login.value().openid, "o1");
    EXPECT_EQ(login.value().nickname, "Nick");
    EXPECT_EQ(login.value().gender, 2);
    EXPECT_EQ(login.value().head_url, "http://h/1.png");

    // Unlike --openid, --key accumulates: the order is kept and the repeated "B" is not dropped.
    // The timeout, not given here, falls back to 15 seconds.
    auto notice = kqprobe::ProbeOptions::parse(
        { "notice", "--address", "10.0.0.1", "--port", "1", "--key", "B", "--key", "A", "--key", "B" });
    ASSERT_FALSE(notice.is_error()) << notice.error().message;
    EXPECT_EQ(notice.value().command, Command::Notice);
    EXPECT_EQ(notice.value().keys, (std::vector<std::string> { "B", "A", "B" })) << "in the order asked";
    EXPECT_EQ(notice.value().timeout_seconds, 15);

    // Port 65535 and user 4294967295 are the largest 16-bit and 32-bit values, and both must be
    // accepted.
    auto records = kqprobe::ProbeOptions::parse(
        { "records", "--address", "127.0.0.1", "--port", "65535", "--user", "4294967295", "--record", "7001" });
    ASSERT_FALSE(records.is_error()) << records.error().message;
    EXPECT_EQ(records.value().command, Command::Records);
    EXPECT_EQ(records.value().user_id, 4294967295);
    EXPECT_EQ(records.value().record_id, 7001);
    EXPECT_TRUE(records.value().openid.empty()) << "a user id needs no sign-in";

    auto help = kqprobe::ProbeOptions::parse({ "records", "--help" });
    ASSERT_FALSE(help.is_error()) << "--help needs none of the required options";
    ASSERT_TRUE(help.value().help);
    EXPECT_NE(help.value().help->find("--record"), std::string::npos) << *help.value().help;
}

TEST(ProbeOptions, a_bad_line_is_an_error_that_names_what_is_wrong)
{
    const std::vector<std::string> server { "--address", "127.0.0.1", "--port", "9" };
    // Each row pairs a command line with a text its error message must contain. Numeric rows sit
    // just outside the accepted range: port 0, gender 256, timeout 0, user 4294967296 and record
    // -1.
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } cases[] = {
        { {}, "required" },
        { { "dance" }, "dance" },
        { { "login", "--openid", "x" }, "--address" },
        { { "login", "--address", "localhost", "--port", "9", "--openid", "x" }, "--address" },
        { { "login", "--address", "127.0.0.1", "--port", "0", "--openid", "x" }, "--port" },
        { { "login", "--address", "127.0.0.1", "--port", "9" }, "--openid" },
        { { "login", "--address", "127.0.0.1", "--port", "9", "--openid" }, "--openid" },
        { { "login", "--address", "127.0.0.1", "--port", "9", "--openid", "x", "--gender", "256" }, "--gender" },
        { { "login", "--address", "127.0.0.1", "--port", "9", "--openid", "x", "--timeout", "0" }, "--timeout" },
        { { "notice", "--address", "127.0.0.1", "--port", "9" }, "--key" },
        { { "notice", "--address", "127.0.0.1", "--port", "9", "--key", "K", "--openid", "x" }, "--openid" },
        { { "records", "--address", "127.0.0.1", "--port", "9" }, "--openid or --user" },
        { { "records", "--address", "127.0.0.1", "--port", "9", "--user", "4294967296" }, "--user" },
        { { "records", "--address", "127.0.0.1", "--port", "9", "--user", "1", "--record", "-1" }, "--record" },
    };
    for (const auto& c : cases) {
        auto parsed = kqprobe::ProbeOptions::parse(c.arguments);
        // Fatal, because the message read next exists only when parsing failed.
        ASSERT_TRUE(parsed.is_error()) << c.named;
        EXPECT_NE(parsed.error().message.find(c.named), std::string::npos) << parsed.error().message;
    }
}

// A server text that is not valid GBK reaches the probe as the bytes the server sent; each line
// must still be JSON that a strict reader takes.
TEST(ProbeJson, texts_that_are_not_utf8_still_make_json_lines)
{
    // U+FFFD in UTF-8. One stands for each rejected byte, not for each broken sequence: the
    // surrogate ED A0 80 gives three, and the "z" after it survives.
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        { "\xBA\xEC\xD6", replacement + replacement + replacement }, // GBK, cut inside a character
        { "ab\xC3", "ab" + replacement },
        { "\xED\xA0\x80z", replacement + replacement + replacement + "z" },
        { "\xC0\xAF", replacement + replacement },
        { "红中 ok", "红中 ok" },
        { "", "" },
    };
    for (const auto& c : cases) {
        std::string line = kqprobe::JsonLine("kind").add("name", c.text).str();
        rapidjson::Document document;
        // RapidJSON checks the encoding of strings only with this flag; without it, a raw invalid
        // byte could pass unnoticed.
        document.Parse<rapidjson::kParseValidateEncodingFlag>(line.c_str());
        ASSERT_FALSE(document.HasParseError()) << line;
        EXPECT_EQ(std::string(document["name"].GetString()), c.shown) << line;
    }
}

} // namespace

} // namespace platformtest
