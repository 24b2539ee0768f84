#pragma once
// The action log as bytes, for the store: a restarted server rebuilds each table from it.
//
// Layout (little-endian): u8 version (1), u8 variant, u32 rule word, u32 base score, u8 discard
// wins, u16 banker, u8 master chairs (bit c = chair c), u8 wall length + the wall, u32 entry count,
// then per entry: u8 kind, u16 chair, u16 sub, u16 payload length + payload, u32 wait id, u8 chairs.

#include "server/game/rules/ActionLog.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kqmj::rules {

std::vector<uint8_t> encode_action_log(const ActionLog& log);
// Nothing for bytes that are not exactly one log of this layout.
std::optional<ActionLog> decode_action_log(std::span<const uint8_t> bytes);

} // namespace kqmj::rules
