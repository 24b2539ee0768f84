#pragma once
// What a table needs to be rebuilt exactly (its settings, its wall and every accepted call) and
// what a hand's replay needs (the dealt tiles and the visible steps).

#include "server/game/rules/RuleTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kqmj::rules {

struct LogEntry {
    enum class Kind : uint8_t { Request, Timeout };
    Kind kind { Kind::Request };
    uint16_t chair { 0 }; // Request: the sender
    uint16_t sub { 0 }; // Request: the game sub command
    std::vector<uint8_t> payload; // Request: its bytes
    uint32_t wait_id { 0 }; // Timeout: the wait that ran out
    uint8_t chairs { 0 }; // Timeout: the chairs it ran out for

    bool operator==(const LogEntry&) const = default;
};

struct ActionLog {
    TableConfig config;
    std::vector<uint8_t> wall; // in dealing order
    std::vector<LogEntry> entries;
};

// One step of a hand's replay: 1 operation, 2 draw, 3 discard, 4 hu.
struct ReplayStep {
    uint8_t kind { 0 };
    uint16_t chair_a { 0 };
    uint16_t chair_b { 0 }; // operation: the provider; hu: the seat that gave the tile
    uint32_t code { 0 };
    uint8_t card { 0 };

    bool operator==(const ReplayStep&) const = default;
};

namespace replay_step {
constexpr uint8_t Operation = 1;
constexpr uint8_t Draw = 2;
constexpr uint8_t Discard = 3;
constexpr uint8_t Hu = 4;
} // namespace replay_step

struct ReplayRecord {
    std::array<std::vector<uint8_t>, kSeats> dealt; // 14 bytes per chair: the 13 dealt tiles, then 0
    std::vector<ReplayStep> steps;
};

} // namespace kqmj::rules
