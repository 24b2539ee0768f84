#pragma once
// Starts the game part of the reference server from its deployment folders: config/game.json (the
// command line may override the server id and type), and the logon store it checks players
// against - the logon part's own when both run in one process, otherwise the one in `data_dir`,
// which several game processes can share (SQLite in WAL mode).

#include "server/game/GameServer.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kqsrv::game {

struct GameLaunch {
    std::string config_dir { "config" };
    std::string data_dir { "data" };
    std::string host { "127.0.0.1" };
    std::uint16_t port { 0 }; // 0: a free port, read back with GameServer::port()
    std::optional<std::uint16_t> server_id; // overrides game.json
    std::optional<std::uint16_t> server_type; // overrides game.json (0 or 8)
    std::optional<std::chrono::milliseconds> bots; // server bots fill private rooms this long after creation
    std::optional<std::uint64_t> seed; // reproducible walls
    std::optional<kqmj::rules::Variant> variant; // overrides game.json
    std::optional<unsigned> write_loops; // overrides game.json
    std::shared_ptr<LogonStore> store; // none: open the one in data_dir
    std::optional<kqwire::CipherTables> tables;
};

// Loads, opens and starts the server on its own thread; it accepts connections on return.
engine::Result<std::unique_ptr<GameServer>> launch_game_server(const GameLaunch& launch);

} // namespace kqsrv::game
