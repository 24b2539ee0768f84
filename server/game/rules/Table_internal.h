#pragma once
// Helpers shared by the table's source files (not part of the table's interface).

#include "GameLib/Game/Game/KQMJ/KQMJCardDefine.h"
#include "server/game/rules/Table.h"

#include <cstdint>
#include <utility>

namespace kqmj::rules::detail {

constexpr uint32_t kGangCodes = KQMJ::ACT_GANG | KQMJ::ACT_BU | KQMJ::ACT_CS_GANG;

// The rank of a claim: hu, then any gang, then peng, then chi.
inline uint8_t claim_rank(uint32_t code)
{
    if (code & (KQMJ::ACT_HU | KQMJ::ACT_HU_ALT))
        return 4;
    if (code & kGangCodes)
        return 3;
    if (code & KQMJ::ACT_PENG)
        return 2;
    if (code & KQMJ::ACT_CHI_ANY)
        return 1;
    return 0;
}

// Appends the messages of a step taken inside another one.
inline void merge(Outcome& into, Outcome&& from)
{
    for (auto& message : from.messages)
        into.messages.push_back(std::move(message));
}

} // namespace kqmj::rules::detail
