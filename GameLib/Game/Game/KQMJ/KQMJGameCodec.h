#pragma once
// Records of the game messages to bytes and back, for the table and the reference game server.
//
// Fixed records decode only from exactly their size (a message of any other length is not that
// record). MasterHandCard is a stream: a 32-bit count, then per entry a 32-bit chair and the
// chair's cards as a byte vector (32-bit count, then the bytes). Decoding never reads past the
// buffer it is given and fills its output only on success.

#include "GameLib/Game/Game/KQMJ/CMD_KQMJ.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace KQMJ {

template<typename Record>
concept FixedRecord = std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record>;

template<FixedRecord Record>
bool DecodeRecord(const void* data, std::size_t size, Record& record)
{
    if (size != sizeof(Record) || !data)
        return false;
    std::memcpy(&record, data, sizeof(Record));
    return true;
}

template<FixedRecord Record>
std::array<uint8_t, sizeof(Record)> EncodeRecord(const Record& record)
{
    std::array<uint8_t, sizeof(Record)> bytes;
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

// The size of the record a server sub command carries; 0 for the stream (120) and for unknown
// sub commands.
std::size_t ServerRecordSize(uint16_t wSubCmdID);

// One entry of MasterHandCard.
struct MasterHandCardInfo {
    uint32_t chairID { 0 };
    std::vector<uint8_t> cardData;

    bool operator==(const MasterHandCardInfo&) const = default;
};

std::vector<uint8_t> EncodeMasterHandCard(const std::vector<MasterHandCardInfo>& hands);
// False for a truncated stream or bytes left over.
bool DecodeMasterHandCard(const void* data, std::size_t size, std::vector<MasterHandCardInfo>& hands);

} // namespace KQMJ
