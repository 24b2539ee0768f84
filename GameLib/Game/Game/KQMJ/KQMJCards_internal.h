#pragma once
// Card helpers shared by the card logic's source files. Trusted paths: callers check validity
// first where it matters.

#include "GameLib/Game/Game/KQMJ/KQMJCardDefine.h"

#include <cstdint>

namespace KQMJ::detail {

inline bool valid_card(uint8_t card)
{
    uint8_t colour = card >> 4;
    uint8_t value = card & 0x0F;
    return (value >= 1 && value <= 9 && colour <= 2) || (value >= 1 && value <= 7 && colour == 3);
}

// Only for cards already known to be valid.
inline uint8_t index_of(uint8_t card)
{
    return static_cast<uint8_t>((card >> 4) * 9 + (card & 0x0F) - 1);
}

// Only for indices below MAX_INDEX.
inline uint8_t card_of_index(uint8_t index)
{
    return static_cast<uint8_t>(((index / 9) << 4) | (index % 9 + 1));
}

// The sum of a count vector without the byte wrap: an overfull vector must not pass as small.
inline unsigned card_total(const uint8_t counts[MAX_INDEX])
{
    unsigned total = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        total += counts[i];
    return total;
}

inline bool value_is_258(uint8_t card)
{
    uint8_t value = card & 0x0F;
    return value == 2 || value == 5 || value == 8;
}

inline bool value_is_19(uint8_t card)
{
    uint8_t value = card & 0x0F;
    return value == 1 || value == 9;
}

} // namespace KQMJ::detail
