#include "server/game/peer/ServerProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kqsrv::game {

namespace {

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Sets `key` of a flat JSON object's text to `value` (raw JSON), adding the key if it is absent.
std::string with_setting(const std::string& json, const std::string& key, const std::string& value)
{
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
    for (const auto& entry : std::filesystem::directory_iterator(plan.config_source)) {
        if (entry.is_regular_file())
            std::filesystem::copy_file(
                entry.path(), config / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
    }
    std::string game = read_file(config / "game.json");
    for (const auto& [key, value] : plan.game_settings)
        game = with_setting(game, key, value);
    std::ofstream(config / "game.json", std::ios::trunc) << game;

    std::vector<std::string> arguments { plan.program.string() };
    arguments.insert(arguments.end(), plan.arguments.begin(), plan.arguments.end());
    arguments.insert(arguments.end(), { "--config", config.string(), "--data", (m_work / "data").string() });
    m_ports_missing = static_cast<int>(std::count_if(arguments.begin(), arguments.end(),
        [](const std::string& argument) { return argument == "--logon-port" || argument == "--game-port"; }));

    int fds[2];
    if (::pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(
        &actions, STDERR_FILENO, (m_work / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int error = posix_spawn(&m_pid, plan.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_stdout = fds[0];
    if (error != 0) {
        m_pid = -1;
        return;
    }
    std::regex listening("listening (logon|game) [0-9.]+:([0-9]+)");
    while (m_ports_missing > 0) {
        std::smatch match;
        std::string line = read_line();
        if (!std::regex_search(line, match, listening))
            return;
        (match[1] == "logon" ? logon_port : game_port) = static_cast<std::uint16_t>(std::stoi(match[2]));
        --m_ports_missing;
    }
}

ServerProcess::~ServerProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_stdout >= 0)
        ::close(m_stdout);
}

bool ServerProcess::alive() const
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    return ::waitpid(m_pid, &status, WNOHANG) == 0;
}

long ServerProcess::resident_kib() const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

std::string ServerProcess::config_text(const std::string& name) const
{
    return read_file(m_work / "config" / name);
}

std::string ServerProcess::read_line()
{
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_stdout, &set);
        timeval tick { 0, 100000 };
        if (::select(m_stdout + 1, &set, nullptr, nullptr, &tick) <= 0)
            continue;
        char c;
        if (::read(m_stdout, &c, 1) != 1 || c == '\n')
            return line;
        line.push_back(c);
    }
    return line;
}

} // namespace kqsrv::game
