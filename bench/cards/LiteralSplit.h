#pragma once
// The hand split and the two waiting searches written out exactly as the rules read, without
// any pruning: every combination of candidates is tried in order. Slow by design; it is the
// baseline the fast search in KQMJGameLogic is measured and checked against.

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include <cstdint>
#include <vector>

namespace kqmj_bench {

// AnalyseCard with the logic's magic index.
bool literal_analyse_card(const KQMJ::CGameLogic& logic, const uint8_t counts[KQMJ::MAX_INDEX],
                          const KQMJ::tagWeaveItem weaves[], uint8_t weave_count, KQMJ::AnalyseItemList& items);

// getTingCardHZ: sets the logic's magic index to the red dragon, as CGameLogic::getTingCardHZ does.
void literal_ting_hz(KQMJ::CGameLogic& logic, const uint8_t counts[KQMJ::MAX_INDEX], const KQMJ::tagWeaveItem weaves[],
                     uint8_t weave_count, std::vector<uint8_t>& cards);

// isTingCardCS with the logic's magic index.
bool literal_ting_cs(const KQMJ::CGameLogic& logic, const uint8_t counts[KQMJ::MAX_INDEX], const KQMJ::tagWeaveItem weaves[],
                     uint8_t weave_count);

} // namespace kqmj_bench
