#pragma once
// Hands written as card lists for the card-logic tests.

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kqmj_test {

// One past the last valid index, so it matches no card.
constexpr uint8_t kNoMagic = KQMJ::MAX_INDEX;
constexpr uint8_t kRedIndex = 31;

struct Counts {
    std::array<uint8_t, KQMJ::MAX_INDEX> entries {};
    uint8_t* data() { return entries.data(); }
    const uint8_t* data() const { return entries.data(); }
    uint8_t operator[](uint8_t index) const { return entries[index]; }
};

// The high nibble selects a row of nine and the low nibble counts from 1: 0x35 gives 3 * 9 + 5 - 1
// = 31, which is kRedIndex.
inline uint8_t index_of(uint8_t card)
{
    return static_cast<uint8_t>((card >> 4) * 9 + (card & 0x0F) - 1);
}

inline Counts counts_of(std::initializer_list<uint8_t> cards)
{
    Counts counts;
    for (uint8_t card : cards)
        counts.entries[index_of(card)]++;
    return counts;
}

inline KQMJ::tagWeaveItem weave(uint32_t kind, uint8_t center)
{
    return KQMJ::tagWeaveItem { kind, center, 1, 0 };
}

inline std::vector<uint8_t> marked(const uint8_t (&stand_ins)[KQMJ::MAX_INDEX])
{
    std::vector<uint8_t> indices;
    for (uint8_t i = 0; i < KQMJ::MAX_INDEX; ++i) {
        if (stand_ins[i])
            indices.push_back(i);
    }
    return indices;
}

} // namespace kqmj_test
