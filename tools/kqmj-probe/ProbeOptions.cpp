/*
 * Declares the probe's command line with CLI11 and turns the arguments into one ProbeOptions.
 * declare_options adds the program's own options and then a subcommand for each row of kCommands,
 * whose declare function adds the options of that command. All of them bind to fields of the same
 * ProbeOptions, so commands sharing an option share its field. ProbeOptions::parse runs the
 * declaration, then makes the checks that involve more than one option and sets play's longer
 * time-out.
 */
#include "tools/kqmj-probe/ProbeOptions.h"

#include "engine/cli/Checks.h"

#include <arpa/inet.h>

#include <cstdint>
#include <limits>

namespace kqprobe {

namespace {

// The missions take the address as inet_pton reads it: no host names.
const CLI::Validator numeric_ipv4 { [](std::string& text) {
                                       in_addr parsed {};
                                       return inet_pton(AF_INET, text.c_str(), &parsed) == 1
                                           ? std::string()
                                           : "needs a numeric IPv4 address, not \"" + text + "\"";
                                   },
    "IPV4" };

// What every command that signs in first takes: the WeChat profile it signs in (or registers) with.
void declare_sign_in(CLI::App& command, ProbeOptions& options)
{
    // Left optional here because records can do without signing in when --user is given;
    // declare_login makes it required for the commands that cannot.
    command.add_option("--openid", options.openid, "WeChat openid to sign in with");
    command.add_option("--nickname", options.nickname, "nickname to register with");
    command.add_option("--gender", options.gender, "gender to register with")->check(CLI::Range(0, 255));
    command.add_option("--head", options.head_url, "head image URL to register with");
}

void declare_user(CLI::App& command, ProbeOptions& options)
{
    // The field is an optional, so an id of 0 still counts as given. The 64-bit type holds the
    // whole unsigned 32-bit range, up to 4294967295.
    command.add_option("--user", options.user_id, "user id asked about (default: the signed-in one)")
        ->check(CLI::Range(std::int64_t { 0 }, std::int64_t { std::numeric_limits<std::uint32_t>::max() }));
}

void declare_login(CLI::App& command, ProbeOptions& options)
{
    declare_sign_in(command, options);
    // get_option finds only options that are already declared and throws otherwise, so
    // declare_sign_in has to run first.
    command.get_option("--openid")->required();
}

void declare_profile(CLI::App& command, ProbeOptions& options)
{
    declare_login(command, options);
    declare_user(command, options);
}

void declare_notice(CLI::App& command, ProbeOptions& options)
{
    // Each further --key appends to the vector, which keeps the order of the command line.
    command.add_option("--key", options.keys, "notice key, in the order asked (repeatable)")->required();
}

void declare_records(CLI::App& command, ProbeOptions& options)
{
    declare_sign_in(command, options);
    declare_user(command, options);
    command.add_option("--record", options.record_id, "room record whose rounds are asked for")
        ->check(CLI::Range(std::int64_t { 0 }, std::int64_t { std::numeric_limits<std::int32_t>::max() }));
}

void declare_game_logon(CLI::App& command, ProbeOptions& options)
{
    declare_login(command, options);
    // Any value of the server list's type bits; 0 (an ordinary room) and 8 (private rooms) are
    // the two this client plays.
    command.add_option("--type", options.server_type, "game server type: 0 an ordinary room, 8 private rooms")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
}

// Rule bits in hexadecimal, with or without 0x.
const CLI::Validator hex_word { [](std::string& text) {
                                   // stoull accepts an optional 0x and stops at the first
                                   // character that is no hex digit, so `used` must reach the end:
                                   // "4008A" and "0x4008A" pass, "4008G" does not. Text without
                                   // digits, or too large even for stoull, throws and ends in the
                                   // same message. The upper limit refuses "100000000", which
                                   // needs 33 bits, and so keeps the cast in declare_play from
                                   // losing any.
                                   std::size_t used = 0;
                                   try {
                                       unsigned long long value = std::stoull(text, &used, 16);
                                       if (used == text.size() && value <= 0xFFFFFFFFull)
                                           return std::string();
                                   } catch (const std::exception&) {
                                   }
                                   return "needs a 32-bit hexadecimal rule word, not \"" + text + "\"";
                               },
    "HEX" };

void declare_play(CLI::App& command, ProbeOptions& options)
{
    declare_login(command, options);
    CLI::Option* create = command.add_flag("--create", options.create, "create a private room");
    CLI::Option* join = command.add_option("--join", options.join_room, "join the private room with this number")
                            ->check(CLI::Range(100000, 999999));
    // Rules out giving both. That at least one is given is checked in ProbeOptions::parse, because
    // neither option can be required on its own.
    create->excludes(join);
    // Goes through a function because binding the field directly would not read the text as
    // hexadecimal without 0x. hex_word checks the text first, so stoul does not meet anything it
    // cannot convert.
    command
        .add_option_function<std::string>(
            "--rules",
            [&options](
                const std::string& text) { options.rules = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); },
            "the created room's rule bits, hexadecimal (default 4008A)")
        ->check(hex_word)
        ->needs(create);
    command.add_option("--hand-count", options.hand_count, "the created room's hand-count choice")
        ->check(CLI::Range(0, 1))
        ->needs(create);
    command.add_option("--resources", options.resource_paths, "search DIR for resources first (repeatable)");
}

// Declares its own --openid instead of calling declare_sign_in: this command signs in as an
// identity the OAuth stub holds, so --nickname, --gender and --head are not offered.
void declare_replay(CLI::App& command, ProbeOptions& options)
{
    command.add_option("--openid", options.openid, "openid of the OAuth stub's identity to sign in as")->required();
    command.add_option("--room", options.replay_room, "the room to look back at (default: the first listed)")
        ->check(CLI::Range(100000, 999999));
    // Counted from 1 as the user sees it; RecordReplayer subtracts one to get the index.
    command.add_option("--hand", options.replay_hand, "the hand's place in the room, 1 = the first")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    command.add_option(
        "--oauth", options.oauth_url, "the OAuth stub's address (default: wechat.json's oauth_base_url)");
    command.add_option("--resources", options.resource_paths, "search DIR for resources first (repeatable)");
}

// One row of the command table: the subcommand's name and help text, the value stored when it is
// chosen, and the function that declares its options.
struct CommandEntry {
    const char* name;
    const char* about;
    Command command;
    void (*declare)(CLI::App& command, ProbeOptions& options);
};
constexpr CommandEntry kCommands[] = {
    { "login", "sign in (registering when new) as the logon scene does", Command::Login, declare_login },
    { "profile", "sign in, then ask for a player's profile", Command::Profile, declare_profile },
    { "notice", "ask for notices by key", Command::Notice, declare_notice },
    { "records", "ask for room records (signing in first with --openid)", Command::Records, declare_records },
    { "game-logon", "sign in, log on to the emptiest game server of a type, quick-sit, stand up and leave",
        Command::GameLogon, declare_game_logon },
    { "play", "sign in, create or join a private room and play it to its end on the table screen", Command::Play,
        declare_play },
    { "replay", "sign in through the logon screen, open the records and replay one hand on the table", Command::Replay,
        declare_replay },
};

void declare_options(CLI::App& app, ProbeOptions& options)
{
    // Options of the program itself may come before or after the command.
    app.fallthrough();
    // Exactly one command must be given. Without this rule a bare call would go through with the
    // field's default, Command::Login.
    app.require_subcommand(1);
    app.footer("Run \"kqmj-probe COMMAND --help\" for the options of a command.");
    app.add_option("--address", options.address, "logon server address (numeric IPv4)")
        ->required()
        ->check(numeric_ipv4);
    app.add_option("--port", options.port, "logon server port")->required()->check(engine::cli::connect_port);
    // The default of 15 cannot be told from a typed 15, so timeout_given records that the option
    // was used. parse needs this to leave "play --timeout 15" at 15 seconds.
    app.add_option("--timeout", options.timeout_seconds, "seconds to wait for each answer")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600))
        ->each([&options](const std::string&) { options.timeout_given = true; });
    app.add_option("--config", options.config_dir, "deployment settings folder (cipher.json, logon.json)")
        ->capture_default_str();
    app.add_option("--logon-config", options.logon_config,
        "file with the WeChat-account password (default: the deployment's logon.json)");
    for (const CommandEntry& entry : kCommands) {
        CLI::App* command = app.add_subcommand(entry.name, entry.about);
        entry.declare(*command, options);
        // CLI11 runs this during parsing, for the command that was given. The reference to the row
        // stays valid after the loop because kCommands has static storage.
        command->callback([&options, &entry] { options.command = entry.command; });
    }
}

constexpr engine::cli::Declaration<ProbeOptions> kCommandLine { "kqmj-probe",
    "Runs the client's logon-server missions and game-server logon headless; prints one JSON line per result.",
    declare_options };

} // namespace

engine::Result<ProbeOptions> ProbeOptions::parse(const std::vector<std::string>& arguments)
{
    // TRY returns a parsing error to the caller at once, so the checks below see only options that
    // passed their own validators.
    ProbeOptions options = TRY(engine::cli::parse_with(kCommandLine, arguments));
    // These checks are skipped when help was asked for, since the command line may then be
    // incomplete. Without an openid there is no signed-in user to fall back on, so records needs
    // an explicit --user.
    if (!options.help && options.command == Command::Records && !options.user_id && options.openid.empty())
        return engine::Error::with_message("records needs --openid or --user", engine::cli::usage_error_status);
    if (!options.help && options.command == Command::Play && !options.create && !options.join_room)
        return engine::Error::with_message("play needs --create or --join ROOM", engine::cli::usage_error_status);
    // play's time-out covers a whole game instead of one answer, so the general default of 15
    // seconds becomes 1800 unless the user chose a value.
    if (options.command == Command::Play && !options.timeout_given)
        options.timeout_seconds = ProbeOptions::kDefaultPlaySeconds;
    return options;
}

} // namespace kqprobe
