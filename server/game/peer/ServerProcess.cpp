/*
 * Prepares a work folder, starts the server program in it and waits until the server has named its
 * ports. The constructor does all of this in order: copy the config, replace settings in
 * game.json, start the child, read its first lines. If it stops early for want of a port line,
 * m_ports_missing stays above 0 and running() is false.
 */
#include "server/game/peer/ServerProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

namespace kqsrv::game {

namespace {

std::string read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty text, not an error.
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Sets `key` of a flat JSON object's text to `value` (raw JSON), adding the key if it is absent.
std::string with_setting(const std::string& json, const std::string& key, const std::string& value)
{
    // The old value ends at a comma, a line break or a closing brace, so it must be a plain
    // number, word or string without these. `key` goes into the pattern as it is.
    std::regex existing("\"" + key + "\" *: *[^,\\n}]+");
    if (std::regex_search(json, existing))
        return std::regex_replace(json, existing, "\"" + key + "\": " + value);
    std::string text = json;
    auto open = text.find('{');
    if (open != std::string::npos)
        text.insert(open + 1, "\n    \"" + key + "\": " + value + ",");
    return text;
}

} // namespace

ServerProcess::ServerProcess(const ServerProcessPlan& plan)
    : m_work(plan.work)
{
    std::filesystem::path config = m_work / "config";
    std::filesystem::create_directories(config);
    // Subfolders are left out. Overwriting makes a reused work folder start from the source's
    // values again.
    for (const auto& entry : std::filesystem::directory_iterator(plan.config_source)) {
        if (entry.is_regular_file())
            std::filesystem::copy_file(
                entry.path(), config / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
    }
    std::string game = read_file(config / "game.json");
    for (const auto& [key, value] : plan.game_settings)
        game = with_setting(game, key, value);
    std::ofstream(config / "game.json", std::ios::trunc) << game;

    std::vector<std::string> arguments = plan.arguments;
    arguments.insert(arguments.end(), { "--config", config.string(), "--data", (m_work / "data").string() });
    // One listening line is awaited for each port option given; with none, there is no wait.
    m_ports_missing = static_cast<int>(std::count_if(arguments.begin(), arguments.end(),
        [](const std::string& argument) { return argument == "--logon-port" || argument == "--game-port"; }));
    if (!m_child.start({ plan.program, arguments, m_work / "server.log" }))
        return;
    std::regex listening("listening (logon|game) [0-9.]+:([0-9]+)");
    while (m_ports_missing > 0) {
        std::smatch match;
        std::optional<std::string> line = m_child.read_line(std::chrono::seconds(30));
        // The 30 seconds count for each line, and any other line ends the wait, so the listening
        // lines must come first.
        if (!line || !std::regex_search(*line, match, listening))
            return;
        (match[1] == "logon" ? logon_port : game_port) = static_cast<std::uint16_t>(std::stoi(match[2]));
        --m_ports_missing;
    }
}

ServerProcess::~ServerProcess()
{
    // A quiet stop, so the server's own end (its store closed) is part of every run.
    if (m_child.signal(SIGTERM))
        m_child.wait(std::chrono::seconds(30));
}

std::string ServerProcess::config_text(const std::string& name) const
{
    return read_file(m_work / "config" / name);
}

} // namespace kqsrv::game
