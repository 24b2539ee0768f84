#pragma once
// kqmj-server in a process of its own, so its memory can be read apart from its clients': its
// deployment settings are a copy of a config folder with some game.json values replaced, its data
// a folder of the caller's, its log the file server.log beside them. The ports it listens on are
// read from its first lines. Stopped (SIGTERM, then waited for) when the object goes.
//
//     ServerProcess server({ program, source_config, work, { { "table_count", "500" } },
//                            { "--game-port", "0", "--game-type", "0" } });
//     if (server.running()) connect to server.game_port ...; server.resident_kib();

#include "server/support/ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kqsrv::game {

struct ServerProcessPlan {
    std::filesystem::path program;
    std::filesystem::path config_source; // copied to work/config
    std::filesystem::path work; // config/, data/ and server.log go here
    std::vector<std::pair<std::string, std::string>> game_settings; // game.json key, JSON value
    std::vector<std::string> arguments; // after the program; --config and --data are added
};

class ServerProcess {
public:
    explicit ServerProcess(const ServerProcessPlan& plan);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Started, and listening on every port it was asked for.
    bool running() const { return m_child.started() && m_ports_missing == 0; }
    // Still alive (not exited or killed).
    bool alive() { return m_child.alive(); }
    // Resident memory in KiB (VmRSS); -1 when it cannot be read.
    long resident_kib() const { return m_child.resident_kib(); }
    // The text of a file of the copied config folder.
    std::string config_text(const std::string& name) const;
    std::filesystem::path data_dir() const { return m_work / "data"; }

    std::uint16_t logon_port { 0 };
    std::uint16_t game_port { 0 };

private:
    std::filesystem::path m_work;
    ChildProcess m_child;
    int m_ports_missing { 0 };
};

} // namespace kqsrv::game
