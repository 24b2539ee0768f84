#pragma once
// Builders of the table's server records (sizes and fields of the game protocol).

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "server/game/rules/RuleTypes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kqmj::rules {

template <typename Record>
std::vector<uint8_t> bytes_of(const Record& record)
{
    auto fixed = KQMJ::EncodeRecord(record);
    return { fixed.begin(), fixed.end() };
}

template <typename Record>
Record zeroed()
{
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// The game option record (sub 300) the room sends when its multiple is known.
std::vector<uint8_t> game_options_record(uint8_t multiple, uint8_t option2);
// The restore record of a table between hands (status free): 14 bytes the client does not read.
std::vector<uint8_t> status_free_record();

} // namespace kqmj::rules
