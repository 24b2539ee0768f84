#pragma once
// Starts the logon part of the reference server from its deployment folders: the settings, server
// list and notices from `config_dir`, the storage in `data_dir` (created when missing).

#include "server/logon/LogonServer.h"

#include <memory>
#include <optional>
#include <string>

namespace kqsrv {

struct LogonLaunch {
    std::string config_dir { "config" };
    std::string data_dir { "data" };
    std::string host { "127.0.0.1" };
    std::uint16_t port { 0 }; // 0: a free port, read back with LogonServer::port()
    // The cipher constants; none: the process-wide ones (config/cipher.json as the client finds it).
    std::optional<kqwire::CipherTables> tables;
    // The game part of this process, for the server list's port-0 entries.
    std::optional<LocalGamePart> local_game;
    // The store to use (shared with a game part); none: open the one in data_dir.
    std::shared_ptr<LogonStore> store;
};

// Loads, opens and starts the server on its own thread; it accepts connections on return.
engine::Result<std::unique_ptr<LogonServer>> launch_logon_server(const LogonLaunch& launch);

} // namespace kqsrv
