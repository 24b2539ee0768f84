#pragma once
// A player at full speed: logs on to a game server with a known account, quick-sits, and plays
// hand after hand, answering every offer the moment it may (the rules' bot seat decides, from
// this client's messages only). It times each of its discards and claims from the request to
// the table's broadcast of it (101 OutCard / 105 OperateResult). Blocking; one player a thread.
//
//     TablePlan plan { port, user_id, password };
//     plan.hands = 2;                                  // or plan.until = Clock::now() + 10min
//     TableOutcome outcome = play_table(plan);

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kqsrv::game {

struct TablePlan {
    std::uint16_t port { 0 };
    std::uint32_t user_id { 0 };
    std::string password;
    // Stop after this many hands (0: no count), or at the first hand's end past `until`.
    int hands { 0 };
    std::optional<std::chrono::steady_clock::time_point> until;
    // How long the player thinks before each answer (0: it answers at once).
    std::chrono::milliseconds think { 0 };
    // How long the player waits for any message before it calls the link dead.
    std::chrono::milliseconds patience { std::chrono::seconds(60) };
};

struct TableOutcome {
    bool ok { false };
    std::string failure; // what went wrong when not ok
    int hands { 0 }; // hands this player saw to their end
    std::uint16_t chair { 0xFFFF };
    std::vector<double> latencies_ms;
};

TableOutcome play_table(const TablePlan& plan);

// The value below which a fraction `p` of `values` lies (0 when empty).
double percentile(std::vector<double> values, double p);

} // namespace kqsrv::game
