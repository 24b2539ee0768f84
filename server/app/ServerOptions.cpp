#include "server/app/ServerOptions.h"

#include <charconv>

namespace kqsrv {

namespace {

engine::Result<int> parse_port(const std::string& option, const std::string& text)
{
    int value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return engine::Error::with_message(option + " needs a port from 0 to 65535, not \"" + text + "\"");
    return value;
}

engine::Result<int> parse_number(const std::string& option, const std::string& text, int low, int high)
{
    int value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return engine::Error::with_message(option + " needs a number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

} // namespace

const char* ServerOptions::usage()
{
    return "usage: kqmj-server [--logon-port N] [--game-port N] [--oauth-port N] [--oauth-tls-port N]\n"
           "                   [--game-server-id ID] [--game-type 0|8]\n"
           "                   [--tls-cert FILE] [--tls-key FILE] [--config DIR] [--data DIR] [--host ADDRESS]\n"
           "  a port of 0 takes a free port; each part runs only when its port is given\n"
           "  --game-server-id and --game-type override config/game.json (type 0: an ordinary room,\n"
           "  8: private rooms)\n";
}

engine::Result<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments)
{
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size())
            return engine::Error::with_message("unknown option or missing value: " + option);
        const std::string& value = arguments[++i];
        if (option == "--oauth-port")
            options.oauth_port = TRY(parse_port(option, value));
        else if (option == "--logon-port")
            options.logon_port = TRY(parse_port(option, value));
        else if (option == "--game-port")
            options.game_port = TRY(parse_port(option, value));
        else if (option == "--game-server-id")
            options.game_server_id = TRY(parse_number(option, value, 1, 65535));
        else if (option == "--game-type") {
            options.game_type = TRY(parse_number(option, value, 0, 8));
            if (*options.game_type != 0 && *options.game_type != 8)
                return engine::Error::with_message(
                    "--game-type is 0 (an ordinary room) or 8 (private rooms), not \"" + value + "\"");
        } else if (option == "--oauth-tls-port")
            options.oauth_tls_port = TRY(parse_port(option, value));
        else if (option == "--tls-cert")
            options.tls_certificate = value;
        else if (option == "--tls-key")
            options.tls_key = value;
        else if (option == "--config") {
            options.config_dir = value;
            options.config_given = true;
        } else if (option == "--data")
            options.data_dir = value;
        else if (option == "--host")
            options.host = value;
        else
            return engine::Error::with_message("unknown option: " + option);
    }
    if (options.tls_certificate.empty())
        options.tls_certificate = options.config_dir + "/tls/oauth.crt";
    if (options.tls_key.empty())
        options.tls_key = options.config_dir + "/tls/oauth.key";
    return options;
}

} // namespace kqsrv
