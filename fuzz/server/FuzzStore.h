#pragma once
// The logon store the server fuzzers share: one SQLite store in a scratch folder (in memory-backed
// /dev/shm when there is one) with a few accounts of a known password, made once per process and
// removed at exit. Hashing is cheap here so that a logon costs little.

#include "fuzz/support/MessageSplit.h"
#include "server/core/Server.h"
#include "server/logon/LogonStore.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fuzzstore {

inline constexpr const char* kPassword = "fuzz-pass";

struct Store {
    std::shared_ptr<kqsrv::LogonStore> store;
    std::vector<std::uint32_t> user_ids;
};

inline Store& shared()
{
    static Store made = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = (base / "kqmj-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static std::filesystem::path folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        auto opened = kqsrv::LogonStore::open(folder, 2);
        if (opened.is_error())
            std::abort();
        Store store { std::shared_ptr<kqsrv::LogonStore>(opened.release_value()), {} };
        for (int i = 0; i < 4; ++i) {
            kqsrv::NewAccount fresh;
            fresh.accounts = "fuzz" + std::to_string(i);
            fresh.password = kPassword;
            auto account = store.store->create_account(fresh);
            if (account.is_error())
                std::abort();
            store.user_ids.push_back(account.value().user_id);
        }
        return store;
    }();
    return made;
}

// A server core without heartbeats or silence limits: the fuzzers' sessions live exactly as long
// as their input.
inline kqsrv::ServerConfig quiet_network()
{
    kqsrv::ServerConfig network;
    network.heartbeat_interval = std::chrono::milliseconds(0);
    network.silence_timeout = std::chrono::milliseconds(0);
    return network;
}

// The rest of the input as (session byte, message) records, each delivered to the session the
// byte picks and followed by what the loop does between reads; `check` runs after each.
inline void drive(fuzzsplit::Reader& input, std::span<const std::uint16_t> mains, kqsrv::Server& core,
    std::span<const kqsrv::SessionId> sessions, const std::function<void()>& check)
{
    fuzzsplit::Message message;
    for (;;) {
        const std::uint8_t who = input.byte();
        if (!input.next(mains, message))
            break;
        core.deliver(sessions[who % sessions.size()], message.main, message.sub, message.payload());
        core.settle();
        check();
    }
}

} // namespace fuzzstore
