/*
 * Turns the room's two option bytes into checked settings, then into a hand's config. The second
 * step copies the base score unchecked, so it relies on the first having kept it within 1 to 20.
 */
#include "server/game/rules/RoomOptions.h"

namespace kqmj::rules {

std::optional<RoomOptions> read_room_options(std::span<const uint8_t> payload)
{
    if (payload.size() != 2)
        return std::nullopt;
    RoomOptions options { payload[0], payload[1] };
    if (options.multiple < kMinBaseScore || options.multiple > kMaxBaseScore || options.option > 1)
        return std::nullopt;
    return options;
}

TableConfig table_config(Variant variant, uint32_t rule_word, const RoomOptions& options)
{
    // Banker and master seats keep their defaults here, seat 0 and no masters.
    TableConfig config;
    config.variant = variant;
    config.rule_word = rule_word;
    config.base_score = options.multiple;
    // Changsha always takes discard wins; the option only opens them in Hongzhong.
    config.discard_win = variant == Variant::Hongzhong && options.option != 0;
    return config;
}

} // namespace kqmj::rules
