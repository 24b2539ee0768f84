// The game part's request handlers, through the server core's dispatch on detached sessions (no
// sockets): logon (1,1), sit, stand and quick sit (main 3), game option, ready and talk (main
// 100), private rooms (main 10) and game messages (main 200) into the table, plus commands
// nobody handles. A refused request closes that session only; after every message the server
// settles as its loop would (posted logon results, closed sessions leave their chairs), and the
// room must still be consistent.
//
// Input: one flag byte (bit 0: a private-room server; bits 1-2: how many of the four sessions
// are first logged on with the right password), then records of one byte choosing the session
// and a message (fuzz/support/MessageSplit.h).

#include "fuzz/server/FuzzStore.h"
#include "fuzz/support/MessageSplit.h"
#include "fuzz/support/QuietLog.h"

#include "server/game/GameServer.h"

#include "GameLib/Kernel/network/WireCipher.h"
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uint16_t kMains[] = { 1, 3, 100, 10, 200, 2, 0 };

// (1,1), 84 bytes: plaza version, 0, game version, user id, password[33], zero[33], kind id.
std::vector<std::uint8_t> logon_request(std::uint32_t user_id, std::uint16_t kind)
{
    std::vector<std::uint8_t> bytes(84, 0);
    kqwire::write_u32le(bytes.data(), 0x060A0003);
    kqwire::write_u32le(bytes.data() + 8, 0x06060003);
    kqwire::write_u32le(bytes.data() + 12, user_id);
    std::string password = fuzzstore::kPassword;
    std::copy(password.begin(), password.end(), bytes.begin() + 16);
    kqwire::write_u16le(bytes.data() + 82, kind);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsplit::quiet_log();
    fuzzstore::Store& shared = fuzzstore::shared();
    fuzzsplit::Reader input(data, size);
    const std::uint8_t flags = input.byte();

    kqsrv::game::GameSettings settings;
    settings.server_type = (flags & 1) ? kqsrv::game::kServerTypePrivate : kqsrv::game::kServerTypeOrdinary;
    settings.table_count = 2;
    settings.hash_threads = 0; // checks run inline, their results wait for settle()
    kqsrv::ServerConfig network = fuzzstore::quiet_network();
    network.name = "game";
    auto created = kqsrv::game::GameServer::create(settings, shared.store, network);
    if (created.is_error())
        std::abort();
    auto server = created.release_value();
    kqsrv::Server& core = server->network();

    std::array<kqsrv::SessionId, 4> sessions {};
    const unsigned logged_on = (flags >> 1) & 3;
    for (unsigned i = 0; i < sessions.size(); ++i) {
        sessions[i] = core.open_detached("127.0.0.1:" + std::to_string(40000 + i));
        if (i < logged_on)
            core.deliver(sessions[i], 1, 1, logon_request(shared.user_ids[i], settings.kind_id));
    }
    core.settle();
    if (server->online_count() != logged_on)
        std::abort(); // a right password on a fresh server always logs on

    fuzzstore::drive(input, kMains, core, sessions, [&] {
        if (server->online_count() > sessions.size())
            std::abort();
    });
    return 0;
}
