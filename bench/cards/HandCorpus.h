#pragma once
// Seeded hand corpora shared by the card benchmarks and the tests that check the fast hand split
// against the literal one. The same seed always yields the same hands.

#include "GameLib/Game/Game/KQMJ/KQMJCardDefine.h"

#include <cstdint>
#include <vector>

namespace kqmj_bench {

struct CorpusHand {
    uint8_t counts[KQMJ::MAX_INDEX] {};
    KQMJ::tagWeaveItem weaves[KQMJ::MAX_WEAVE] {};
    uint8_t weave_count { 0 };
};

enum class HandShape {
    Random,   // cards dealt at random from what the wall has left
    Complete, // groups and a pair (a winning hand), red dragons swapped in afterwards
};

struct CorpusRecipe {
    uint32_t seed { 1 };
    unsigned count { 100 };
    uint8_t cards { 13 };          // cards in hand plus three per weave (13 waiting, 14 complete)
    uint8_t min_weaves { 0 };
    uint8_t max_weaves { 0 };
    uint8_t min_red { 0 };         // red dragons in hand; above 4 only outside the wall's limit
    uint8_t max_red { 0 };
    bool red_in_wall { true };     // random cards may be red dragons too (the Hongzhong wall)
    bool one_suit_bias { false };  // half the hands draw their random cards from one suit
    HandShape shape { HandShape::Random };
};

std::vector<CorpusHand> make_corpus(const CorpusRecipe& recipe);

} // namespace kqmj_bench
