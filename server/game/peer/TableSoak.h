#pragma once
// A soak of the game server: `rooms` tables of four full-speed players (TablePlayer, run on a
// few event-loop threads by EventedPlayers) against a kqmj-server child process (ServerProcess)
// for `duration`, the server's resident memory read every second. Each player stops at the first
// hand's end past the duration. The accounts are made in the server's store beforehand.
//
//     SoakPlan plan { program, config_source, work };
//     plan.rooms = 500; plan.duration = 10min;
//     SoakFigures figures = run_soak(plan);

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kqsrv::game {

struct SoakPlan {
    std::filesystem::path program; // kqmj-server
    std::filesystem::path config_source;
    std::filesystem::path work; // emptied first
    int rooms { 20 };
    std::chrono::milliseconds duration { std::chrono::seconds(30) };
    std::optional<unsigned> write_loops; // none: game.json's
    std::chrono::milliseconds think { 0 }; // each player's pause before an answer (0: full speed)
    unsigned client_threads { 0 }; // the players' event loops (0: a quarter of the cores, at least 2)
    // Called about once a second with the seconds since the start and the server's resident KiB.
    std::function<void(double, long)> on_sample;
};

struct SoakFigures {
    std::string setup_error; // the soak did not run
    int players { 0 };
    int failed { 0 }; // players that did not end cleanly
    std::vector<std::string> failures; // the first few reasons
    bool server_survived { false };
    int hands { 0 }; // hands played to their end (chair 0's count, all tables)
    int least_hands { 0 }; // fewest hands any player saw end
    double p50_ms { 0 };
    double p99_ms { 0 };
    std::size_t requests { 0 };
    std::vector<std::pair<double, long>> rss_kib; // (seconds since the start, resident KiB)
    double seconds { 0 };

    // Highest resident memory sampled in [from, to) seconds since the start (-1: no sample).
    long peak_kib(double from, double to) const;
};

SoakFigures run_soak(const SoakPlan& plan);

} // namespace kqsrv::game
