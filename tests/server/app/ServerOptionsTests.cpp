// The reference server's command line: values, defaults that follow --config, and bad lines.

#include "server/app/ServerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Each block parses its own argument list, and the results stay alive so that later checks can
// compare the flags of several lines.
TEST(ServerOptions, reads_every_option_and_derives_the_tls_files_from_the_config_folder)
{
    // The ports include both ends of the range, 0 and 65535, which must be accepted as given
    // values.
    auto parsed = kqsrv::ServerOptions::parse({ "--logon-port", "0", "--oauth-port", "8080", "--oauth-tls-port",
        "65535", "--config", "deploy", "--data", "store", "--host", "0.0.0.0" });
    ASSERT_FALSE(parsed.is_error()) << parsed.error().message;
    const kqsrv::ServerOptions& options = parsed.value();
    EXPECT_EQ(options.logon_port, 0);
    EXPECT_EQ(options.oauth_port, 8080);
    EXPECT_EQ(options.oauth_tls_port, 65535);
    EXPECT_TRUE(options.config_given);
    // No TLS option is on this line, so both paths must be built from the --config value: "deploy"
    // becomes "deploy/tls/oauth.crt".
    EXPECT_EQ(options.tls_certificate, "deploy/tls/oauth.crt");
    EXPECT_EQ(options.tls_key, "deploy/tls/oauth.key");
    EXPECT_EQ(options.data_dir, "store");
    EXPECT_EQ(options.host, "0.0.0.0");
    EXPECT_FALSE(options.help);

    // An empty line is valid and shows the defaults; the TLS path again follows the folder, here
    // "config".
    auto defaults = kqsrv::ServerOptions::parse({});
    ASSERT_FALSE(defaults.is_error());
    EXPECT_FALSE(defaults.value().logon_port) << "a part runs only when its port is given";
    EXPECT_FALSE(defaults.value().oauth_port);
    EXPECT_FALSE(defaults.value().config_given) << "the cipher tables stay the process-wide ones";
    EXPECT_EQ(defaults.value().config_dir, "config");
    EXPECT_EQ(defaults.value().tls_certificate, "config/tls/oauth.crt");
    EXPECT_EQ(defaults.value().data_dir, "data");
    EXPECT_EQ(defaults.value().host, "127.0.0.1");

    // A repeated option is not an error, even with another option between the two.
    auto twice = kqsrv::ServerOptions::parse({ "--logon-port", "1", "--data", "a", "--logon-port", "2" });
    ASSERT_FALSE(twice.is_error()) << twice.error().message;
    EXPECT_EQ(twice.value().logon_port, 2) << "the last one counts";

    // One line uses both spellings, the value as the next argument and the value after an equals
    // sign.
    auto given = kqsrv::ServerOptions::parse({ "--tls-cert", "a.crt", "--tls-key=a.key" });
    ASSERT_FALSE(given.is_error());
    EXPECT_EQ(given.value().tls_certificate, "a.crt");
    EXPECT_EQ(given.value().tls_key, "a.key");
    EXPECT_TRUE(given.value().tls_files_given) << "a named pair is never replaced by a throw-away one";
    EXPECT_FALSE(defaults.value().tls_files_given);
    EXPECT_FALSE(parsed.value().tls_files_given) << "--config alone names no pair";
    // One of the two options is enough to set tls_files_given. The file that was not named keeps
    // its path under the config folder, so the pair is then b.key with the default certificate.
    auto key_only = kqsrv::ServerOptions::parse({ "--tls-key", "b.key" });
    ASSERT_FALSE(key_only.is_error());
    EXPECT_TRUE(key_only.value().tls_files_given);
    EXPECT_EQ(key_only.value().tls_certificate, "config/tls/oauth.crt");
}

// Checks the given values first, then a line with only the game port, so the unset state is seen
// with the game part asked for.
TEST(ServerOptions, game_options_are_off_unless_given)
{
    // The seed is 2^64 - 1, the largest unsigned 64-bit value; parsing through a signed 64-bit
    // type could not hold it.
    auto parsed = kqsrv::ServerOptions::parse({ "--game-port", "0", "--game-server-id", "3", "--game-type", "8",
        "--bots", "10", "--seed", "18446744073709551615", "--game-variant", "changsha", "--write-loops", "3" });
    ASSERT_FALSE(parsed.is_error()) << parsed.error().message;
    EXPECT_EQ(parsed.value().game_port, 0);
    EXPECT_EQ(parsed.value().game_server_id, 3);
    EXPECT_EQ(parsed.value().game_type, 8);
    EXPECT_EQ(parsed.value().bots, 10);
    EXPECT_EQ(parsed.value().seed, 18446744073709551615ull) << "any 64-bit seed";
    EXPECT_EQ(parsed.value().game_variant, "changsha");
    EXPECT_EQ(parsed.value().write_loops, 3u);
    auto defaults = kqsrv::ServerOptions::parse({ "--game-port", "0" });
    ASSERT_FALSE(defaults.is_error());
    EXPECT_FALSE(defaults.value().bots) << "no bots unless asked for";
    EXPECT_FALSE(defaults.value().seed) << "walls from the system's random source";
    EXPECT_FALSE(defaults.value().write_loops) << "game.json's count";
}

// Asking for help counts as a successful parse even beside another option; the text travels in the
// help field.
TEST(ServerOptions, help_returns_the_usage_instead_of_options)
{
    auto parsed = kqsrv::ServerOptions::parse({ "--logon-port", "0", "--help" });
    ASSERT_FALSE(parsed.is_error());
    // This must stop the test on failure, because the next lines dereference help.
    ASSERT_TRUE(parsed.value().help);
    // Looking for one known option makes sure the text is real usage; equality with usage() alone
    // would also hold if both were empty.
    EXPECT_NE(parsed.value().help->find("--oauth-tls-port"), std::string::npos);
    EXPECT_EQ(*parsed.value().help, kqsrv::ServerOptions::usage());
}

// The cases cover a missing value, numbers out of range, trailing characters after a number, an
// unknown option, a stray word and values outside the accepted choices.
TEST(ServerOptions, a_bad_line_is_an_error_that_names_the_option)
{
    const struct {
        Arguments arguments;
        // Text that must occur in the error message, so a general message without the offending
        // option or word fails the case.
        const char* named;
    } cases[] = {
        { { "--logon-port" }, "--logon-port" },
        { { "--logon-port", "-1" }, "--logon-port" },
        { { "--oauth-port", "65536" }, "--oauth-port" },
        { { "--oauth-tls-port", "44x" }, "--oauth-tls-port" },
        { { "--data", "d", "--config" }, "--config" },
        { { "--port", "1" }, "--port" },
        { { "stray" }, "stray" },
        { { "--game-type", "5" }, "--game-type" },
        { { "--write-loops", "9" }, "--write-loops" },
        { { "--game-server-id", "0" }, "--game-server-id" },
        { { "--bots", "-1" }, "--bots" },
        { { "--seed", "x" }, "--seed" },
        { { "--game-variant", "sichuan" }, "--game-variant" },
    };
    // The 14 row --game-type 5, --write-loops 9 and --game-server-id 0 are well-formed numbers, so
    // they fail on the option's own limits; the test above accepts 8, 3 and 3 for them.
    for (const auto& c : cases) {
        auto parsed = kqsrv::ServerOptions::parse(c.arguments);
        // A case that parses ends the test here, since reading error() next needs a failed result.
        ASSERT_TRUE(parsed.is_error()) << c.named;
        EXPECT_NE(parsed.error().message.find(c.named), std::string::npos) << parsed.error().message;
    }
}

} // namespace
