/*
 * Runs one soak from start to finish and folds what the players report into a single SoakFigures.
 * The calling thread makes the accounts, starts the server and then samples its memory, while a
 * second thread plays the tables. The order matters: the accounts exist before the server starts,
 * and the player thread is joined before its outcomes are read. A setup failure returns early with
 * setup_error filled and the other figures at their defaults.
 */
#include "server/game/peer/TableSoak.h"

#include "server/game/peer/EventedPlayers.h"
#include "server/game/peer/ServerProcess.h"
#include "server/logon/LogonStore.h"

#include <atomic>
#include <thread>

namespace kqsrv::game {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "table-soak";

// Accounts "soak0".."soakN-1", made with a cheap password hash so that the logons stay quick.
engine::Result<std::vector<std::uint32_t>> make_accounts(const std::filesystem::path& data, int count)
{
    // The store handle is local, so this function lets go of it before run_soak starts the server
    // process. A failed open or account creation goes straight back to the caller through TRY.
    std::shared_ptr<LogonStore> store(TRY(LogonStore::open(data, 1)));
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < count; ++i) {
        NewAccount account;
        account.accounts = "soak" + std::to_string(i);
        account.password = kPassword;
        ids.push_back(TRY(store->create_account(account)).user_id);
    }
    return ids;
}

} // namespace

// The window is half-open, so two windows that meet, such as [0, 10) and [10, 20), do not both
// count a sample taken at exactly 10.
long SoakFigures::peak_kib(double from, double to) const
{
    long peak = -1;
    for (const auto& [at, kib] : rss_kib) {
        if (at >= from && at < to)
            peak = std::max(peak, kib);
    }
    return peak;
}

SoakFigures run_soak(const SoakPlan& plan)
{
    SoakFigures figures;
    std::filesystem::remove_all(plan.work);
    std::filesystem::create_directories(plan.work / "data");
    auto ids = make_accounts(plan.work / "data", plan.rooms * 4);
    if (ids.is_error()) {
        figures.setup_error = "accounts: " + ids.error().message;
        return figures;
    }
    ServerProcessPlan process { plan.program, plan.config_source, plan.work,
        { { "table_count", std::to_string(plan.rooms) }, { "turn_seconds", "60" }, { "silence_seconds", "120" } },
        { "--game-port", "0", "--game-type", "0" } };
    if (plan.write_loops)
        process.arguments.insert(process.arguments.end(), { "--write-loops", std::to_string(*plan.write_loops) });
    ServerProcess server(process);
    if (!server.running()) {
        figures.setup_error = "kqmj-server did not start (see " + (plan.work / "server.log").string() + ")";
        return figures;
    }

    auto started = Clock::now();
    std::vector<TablePlan> tables;
    for (std::uint32_t id : ids.value()) {
        TablePlan table;
        table.port = server.game_port;
        table.user_id = id;
        table.password = kPassword;
        table.until = started + plan.duration;
        table.think = plan.think;
        tables.push_back(std::move(table));
    }
    // With 16 cores this gives 4 threads; with 4 cores the quarter is 1 and the floor of 2
    // applies. The floor also covers hardware_concurrency() returning 0 when it cannot tell.
    const unsigned threads
        = plan.client_threads > 0 ? plan.client_threads : std::max(2u, std::thread::hardware_concurrency() / 4);
    std::vector<TableOutcome> outcomes;
    // Set to 1 before the thread exists, so the sampling loop cannot mistake a thread that has not
    // begun for one that has finished.
    std::atomic<int> playing { 1 };
    std::thread players([&] {
        outcomes = play_tables(tables, threads);
        playing = 0;
    });
    // Sampled on whole seconds from the start until every player is done.
    for (int second = 0; playing > 0; ++second) {
        // Computed from the start and not from the last sample, so slow readings do not add up to
        // drift.
        auto at = started + std::chrono::seconds(second);
        while (playing > 0 && Clock::now() < at)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        long kib = server.resident_kib();
        double since = std::chrono::duration<double>(Clock::now() - started).count();
        figures.rss_kib.emplace_back(since, kib);
        if (plan.on_sample)
            plan.on_sample(since, kib);
    }
    // The outcomes vector is a plain one written by the player thread; it may be read only after
    // this join.
    players.join();
    figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    figures.server_survived = server.alive();

    std::vector<double> latencies;
    figures.players = static_cast<int>(outcomes.size());
    // Seeded from a real player, because a minimum that began at 0 would stay there.
    figures.least_hands = outcomes.empty() ? 0 : outcomes.front().hands;
    for (const TableOutcome& outcome : outcomes) {
        if (!outcome.ok) {
            ++figures.failed;
            if (figures.failures.size() < 5)
                figures.failures.push_back(outcome.failure);
        }
        // Only one player in four adds to the total, or each hand would be counted four times: 20
        // tables of 3 hands give 60, not 240.
        if (outcome.chair % 4 == 0)
            figures.hands += outcome.hands;
        figures.least_hands = std::min(figures.least_hands, outcome.hands);
        latencies.insert(latencies.end(), outcome.latencies_ms.begin(), outcome.latencies_ms.end());
    }
    figures.requests = latencies.size();
    figures.p50_ms = percentile(latencies, 0.50);
    figures.p99_ms = percentile(latencies, 0.99);
    return figures;
}

} // namespace kqsrv::game
