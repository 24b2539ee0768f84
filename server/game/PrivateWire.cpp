#include "server/game/PrivateWire.h"

#include "GameLib/Platform/PFDefine/datastream.h"

#include <algorithm>

namespace kqsrv::game {

namespace {

Bytes bytes_of(const datastream& stream)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(stream.data());
    return Bytes(begin, begin + stream.size());
}

} // namespace

std::optional<CreatePrivate> read_create_private(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kCreatePrivateSize || payload[1] > 1)
        return std::nullopt;
    CreatePrivate request;
    request.hand_choice = payload[1];
    request.rules = static_cast<std::uint32_t>(payload[3]) | static_cast<std::uint32_t>(payload[4]) << 8
        | static_cast<std::uint32_t>(payload[5]) << 16 | static_cast<std::uint32_t>(payload[6]) << 24;
    return request;
}

std::optional<std::int32_t> read_join_private(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kJoinPrivateSize)
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(payload[0])
        | static_cast<std::uint32_t>(payload[1]) << 8 | static_cast<std::uint32_t>(payload[2]) << 16
        | static_cast<std::uint32_t>(payload[3]) << 24);
}

Bytes private_room_info(const PrivateRoomView& room)
{
    datastream stream;
    stream.pushValue(static_cast<unsigned char>(0));
    stream.pushValue(static_cast<unsigned char>(room.game_type));
    stream.pushValue(static_cast<unsigned int>(room.rules));
    stream.pushValue(static_cast<unsigned char>(room.started ? 1 : 0));
    stream.pushValue(static_cast<unsigned int>(room.hands_played));
    stream.pushValue(static_cast<unsigned int>(room.room_number));
    stream.pushValue(static_cast<unsigned int>(room.owner_user_id));
    stream.pushValue(static_cast<unsigned int>(room.total_hands));
    std::vector<int> scores(room.scores.begin(), room.scores.end());
    stream.pushValueVector(scores);
    stream.pushValue(static_cast<unsigned char>(0));
    return bytes_of(stream);
}

Bytes private_end(const std::vector<std::int64_t>& results, const std::vector<std::uint8_t>& statistics)
{
    datastream stream;
    std::vector<long long> wide(results.begin(), results.end());
    std::vector<unsigned char> bytes(statistics.begin(), statistics.end());
    stream.pushValueVector(wide);
    stream.pushValueVector(bytes);
    return bytes_of(stream);
}

} // namespace kqsrv::game
