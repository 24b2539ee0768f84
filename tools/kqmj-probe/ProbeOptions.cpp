#include "tools/kqmj-probe/ProbeOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdint>
#include <limits>

namespace kqprobe {

namespace {

engine::Result<std::int64_t> number(
    const std::string& option, const std::string& text, std::int64_t low, std::int64_t high)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return engine::Error::with_message(option + " needs a number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

struct Command_ {
    const char* name;
    Command command;
};
constexpr Command_ kCommands[] = {
    { "login", Command::Login },
    { "profile", Command::Profile },
    { "notice", Command::Notice },
    { "records", Command::Records },
    { "game-logon", Command::GameLogon },
};

} // namespace

const char* ProbeOptions::usage()
{
    return "usage:\n"
           "  kqmj-probe login   --address A --port P --openid X [--nickname N] [--gender G] [--head URL]\n"
           "  kqmj-probe profile --address A --port P --openid X [--user ID]\n"
           "  kqmj-probe notice  --address A --port P --key K [--key K ...]\n"
           "  kqmj-probe records --address A --port P [--openid X] [--user ID] [--record R]\n"
           "  kqmj-probe game-logon --address A --port P --openid X [--type 0|8]\n"
           "options of every command: --timeout SECONDS (15), --logon-config PATH (config/logon.json)\n";
}

engine::Result<ProbeOptions> ProbeOptions::parse(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return engine::Error::with_message("no command");
    ProbeOptions options;
    bool known = false;
    for (const Command_& entry : kCommands) {
        if (arguments[0] == entry.name) {
            options.command = entry.command;
            known = true;
        }
    }
    if (!known)
        return engine::Error::with_message("unknown command \"" + arguments[0] + "\"");

    for (std::size_t i = 1; i < arguments.size(); i += 2) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size())
            return engine::Error::with_message(option + " needs a value");
        const std::string& value = arguments[i + 1];
        if (option == "--address") {
            in_addr parsed {};
            if (inet_pton(AF_INET, value.c_str(), &parsed) != 1)
                return engine::Error::with_message("--address needs a numeric IPv4 address, not \"" + value + "\"");
            options.address = value;
        } else if (option == "--port") {
            options.port = static_cast<int>(TRY(number(option, value, 1, 65535)));
        } else if (option == "--openid") {
            options.openid = value;
        } else if (option == "--nickname") {
            options.nickname = value;
        } else if (option == "--gender") {
            options.gender = static_cast<int>(TRY(number(option, value, 0, 255)));
        } else if (option == "--head") {
            options.head_url = value;
        } else if (option == "--key") {
            options.keys.push_back(value);
        } else if (option == "--user") {
            options.user_id = TRY(number(option, value, 0, std::numeric_limits<std::uint32_t>::max()));
        } else if (option == "--record") {
            options.record_id = TRY(number(option, value, 0, std::numeric_limits<std::int32_t>::max()));
        } else if (option == "--type") {
            options.server_type = static_cast<int>(TRY(number(option, value, 0, 65535)));
        } else if (option == "--timeout") {
            options.timeout_seconds = static_cast<int>(TRY(number(option, value, 1, 3600)));
        } else if (option == "--logon-config") {
            options.logon_config = value;
        } else {
            return engine::Error::with_message("unknown option " + option);
        }
    }

    if (options.address.empty() || options.port == 0)
        return engine::Error::with_message("--address and --port are needed");
    bool needs_openid = options.command == Command::Login || options.command == Command::Profile
        || options.command == Command::GameLogon || (options.command == Command::Records && !options.user_id);
    if (needs_openid && options.openid.empty())
        return engine::Error::with_message("--openid is needed");
    if (options.command == Command::Notice && options.keys.empty())
        return engine::Error::with_message("--key is needed");
    return options;
}

} // namespace kqprobe
