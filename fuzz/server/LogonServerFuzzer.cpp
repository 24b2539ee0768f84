// The logon part's request handlers, through the server core's dispatch on detached sessions (no
// sockets): sign-in and registration (main 1), the server list's main (2, which nobody serves)
// and the call services of main 3 (profiles, account info, profile changes, notices, game
// records), plus unknown commands. A refused request closes that session only; after every
// message the server settles as its loop would (password checks run inline, their results are
// posted). The store is shared by every input, so accounts registered by one input are there
// for the next, as on a live server.
//
// Input: records of one byte choosing one of three sessions (two from one address, one from
// another) and a message (fuzz/support/MessageSplit.h).

#include "fuzz/server/FuzzStore.h"
#include "fuzz/support/MessageSplit.h"
#include "fuzz/support/QuietLog.h"

#include "server/logon/LogonServer.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uint16_t kMains[] = { 1, 3, 2, 0 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsplit::quiet_log();
    fuzzstore::Store& shared = fuzzstore::shared();

    kqsrv::LogonConfig config;
    config.settings.hash_threads = 0; // hashing runs inline, its results wait for settle()
    config.settings.password_iterations = 2;
    kqsrv::ServerConfig network = fuzzstore::quiet_network();
    auto created = kqsrv::LogonServer::create(config, shared.store, network);
    if (created.is_error())
        std::abort();
    auto server = created.release_value();
    kqsrv::Server& core = server->network();

    const std::array<kqsrv::SessionId, 3> sessions { core.open_detached("127.0.0.1:40000"),
        core.open_detached("127.0.0.1:40001"), core.open_detached("127.0.0.2:40002") };

    fuzzsplit::Reader input(data, size);
    fuzzstore::drive(input, kMains, core, sessions, [&] {
        if (core.session_count() > sessions.size())
            std::abort();
    });
    return 0;
}
