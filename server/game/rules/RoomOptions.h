#pragma once
// The room's game option (the owner's request 11: the base score and one option byte) and what a
// table's hand takes from it (see server/game/RULES.md, section 1).

#include "server/game/rules/RuleTypes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kqmj::rules {

// The create panel's base scores run from 1 to 20; the option byte is a yes or a no.
constexpr uint8_t kMinBaseScore = 1;
constexpr uint8_t kMaxBaseScore = 20;

struct RoomOptions {
    uint8_t multiple { 1 }; // the base score every payment is multiplied by
    uint8_t option { 0 }; // Hongzhong: 1 = a seat may hu on another seat's discard

    bool operator==(const RoomOptions&) const = default;
};

// The two bytes of request 11; none when they are the wrong size or out of range.
std::optional<RoomOptions> read_room_options(std::span<const uint8_t> payload);

// The rules of a room's next hand; the banker and the master seats are the table's.
TableConfig table_config(Variant variant, uint32_t rule_word, const RoomOptions& options);

// The game type the room record reports for a variant (the resource pack's "KQGameType" texts).
constexpr uint8_t game_type_of(Variant variant)
{
    return variant == Variant::Changsha ? 1 : 0;
}

} // namespace kqmj::rules
