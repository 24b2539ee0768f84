// Load check of the reference logon server: 200 clients at once, each signing in (registering on
// first use, as the client does after refusal 1) and then fetching its profile and two notices
// on a call link, against a server in this process on loopback with the deployment's settings
// (password hashing cost included).
//
// Counters: sign_ins_per_second (whole conversations that ended as expected, sign-in plus calls,
// per wall second) and failed (clients whose conversation did not end as expected; any makes the
// run an error).
//
//     build/test/bench/logon/logon_load_bench
//     KQ_BENCH_CONFIG=DIR build/test/bench/logon/logon_load_bench   (other settings, e.g. hash cost)

#include "server/logon/LogonServer.h"
#include "server/logon/peer/LogonTestPeer.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <latch>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kClients = 200;

struct LoadServer {
    explicit LoadServer(const std::filesystem::path& data)
    {
        auto config
            = kqsrv::load_logon_config((std::getenv("KQ_BENCH_CONFIG") ? std::string(std::getenv("KQ_BENCH_CONFIG"))
                                                                       : std::string(KQ_SOURCE_DIR) + "/config"));
        if (config.is_error())
            return;
        password = config.value().settings.wechat_password;
        // No game part runs here, so the deployment's port-0 entry would be left out of the list.
        for (auto& server : config.value().server_list.servers) {
            if (server.port == 0)
                server.port = 18490;
        }
        auto store = kqsrv::LogonStore::open(data, config.value().settings.password_iterations);
        if (store.is_error())
            return;
        auto server = kqsrv::LogonServer::create(config.release_value(), store.release_value(), {});
        if (server.is_error())
            return;
        logon = server.release_value();
        logon->start();
    }
    std::unique_ptr<kqsrv::LogonServer> logon;
    std::string password;
};

std::vector<std::uint8_t> notice_request(const char* key)
{
    CMD_GP_QueryNotice request {};
    std::memcpy(request.key, key, std::min(std::strlen(key), sizeof request.key));
    return kqsrv::record_bytes(request);
}

// One client's whole visit; true when every reply was the expected one.
bool visit(std::uint16_t port, const std::string& password, int client)
{
    std::string accounts = "WeiXinload" + std::to_string(client);
    auto outcome = kqsrv::sign_in(port, accounts, password, "负载" + std::to_string(client));
    if (outcome.is_error() || !outcome.value().success || !outcome.value().logon_finished
        || outcome.value().servers.empty())
        return false;
    std::vector<std::uint8_t> own(4);
    kqwire::write_u32le(own.data(), outcome.value().success->userId);
    auto replies = kqsrv::call(port,
        { { SUB_GP_QUERY_INDIVIDUAL, own }, { SUB_GP_QUERY_NOTICE, notice_request("KQ_QF_NOTICE") },
            { SUB_GP_QUERY_NOTICE, notice_request("GameScriptNotic") } });
    return !replies.is_error() && replies.value()[0].sub == SUB_GP_USER_INDIVIDUAL
        && replies.value()[1].sub == SUB_GP_PUBLIC_NOTICE && replies.value()[2].sub == SUB_GP_PUBLIC_NOTICE;
}

// Runs the 200 visits at once; answers the wall time of the burst and counts the failures.
double burst(std::uint16_t port, const std::string& password, std::atomic<int>& failed)
{
    std::latch ready(kClients + 1);
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            ready.arrive_and_wait();
            if (!visit(port, password, i))
                ++failed;
        });
    }
    ready.arrive_and_wait();
    auto start = std::chrono::steady_clock::now();
    for (auto& client : clients)
        client.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::filesystem::path data_folder(const char* name)
{
    auto folder = std::filesystem::temp_directory_path() / ("kqmj-logon-bench-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(folder);
    return folder;
}

// `visits` counts completed conversations only. A run in which any client failed measured a
// server that misbehaved (or refused), so its rate means nothing: it is marked as an error.
void report(benchmark::State& state, double seconds, int visits, int failed)
{
    state.counters["sign_ins_per_second"] = seconds > 0 ? visits / seconds : 0;
    state.counters["failed"] = failed;
    state.counters["clients"] = kClients;
    if (failed > 0)
        state.SkipWithError((std::to_string(failed) + " clients failed").c_str());
}

// Every client new: refusal, registration, user data, list; then the calls.
void BM_FirstSignIn200(benchmark::State& state)
{
    engine::LogCapture quiet;
    double seconds = 0;
    int visits = 0;
    std::atomic<int> failed { 0 };
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = data_folder("first");
        LoadServer server(folder);
        if (!server.logon) {
            state.SkipWithError("the logon server did not start");
            return;
        }
        state.ResumeTiming();
        int failed_before = failed;
        double elapsed = burst(server.logon->port(), server.password, failed);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        visits += kClients - (failed - failed_before);
        state.PauseTiming();
        server.logon->stop();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    report(state, seconds, visits, failed);
}
BENCHMARK(BM_FirstSignIn200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Every client known: the sign-in goes straight to success.
void BM_RepeatSignIn200(benchmark::State& state)
{
    engine::LogCapture quiet;
    auto folder = data_folder("repeat");
    LoadServer server(folder);
    if (!server.logon) {
        state.SkipWithError("the logon server did not start");
        return;
    }
    std::atomic<int> failed { 0 };
    // Registers everybody once; a client that failed here is not known below, so it counts.
    burst(server.logon->port(), server.password, failed);
    double seconds = 0;
    int visits = 0;
    for (auto _ : state) {
        int failed_before = failed;
        double elapsed = burst(server.logon->port(), server.password, failed);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        visits += kClients - (failed - failed_before);
    }
    report(state, seconds, visits, failed);
    server.logon->stop();
    std::filesystem::remove_all(folder.parent_path());
}
BENCHMARK(BM_RepeatSignIn200)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
