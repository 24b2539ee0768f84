/*
 * Turns private-room payloads into values and back, keeping nothing between calls. The readers
 * check the exact size before they touch a byte, and answer nullopt rather than a half-filled
 * result. The writers come in two kinds: a fixed block filled by offset, and streams in which the
 * order of the pushes is the format.
 */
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
    // The size test stands first, so payload[1] is read only when it exists.
    if (payload.size() != kCreatePrivateSize || payload[1] > 1)
        return std::nullopt;
    CreatePrivate request;
    request.hand_choice = payload[1];
    // Each byte is widened before its shift: a plain byte becomes a signed int, and 0x80 << 24
    // would run into the sign bit. Bytes 00 10 00 00 give 0x1000.
    request.rules = static_cast<std::uint32_t>(payload[3]) | static_cast<std::uint32_t>(payload[4]) << 8
        | static_cast<std::uint32_t>(payload[5]) << 16 | static_cast<std::uint32_t>(payload[6]) << 24;
    return request;
}

std::optional<std::int32_t> read_join_private(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kJoinPrivateSize)
        return std::nullopt;
    // FF FF FF FF comes out as -1: the number's range is left to the caller.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(payload[0])
        | static_cast<std::uint32_t>(payload[1]) << 8 | static_cast<std::uint32_t>(payload[2]) << 16
        | static_cast<std::uint32_t>(payload[3]) << 24);
}

std::optional<bool> read_dismiss_vote(std::span<const std::uint8_t> payload)
{
    if (payload.size() != kDismissVoteSize || payload[0] > 1)
        return std::nullopt;
    return payload[0] == 1;
}

Bytes dismiss_info(
    std::span<const std::uint16_t> agreed, std::span<const std::uint16_t> refused, std::uint32_t seconds_left)
{
    // 100 chairs fill a list exactly: 4 + 4 * 100 = 404, where the second one starts, and 404 +
    // 404 = 808 less the last u32 gives 804. The cap below keeps a longer list out of the next
    // field.
    constexpr std::size_t kMaxChairs = 100;
    Bytes bytes(kDismissInfoSize, 0);
    auto put = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    auto list = [&](std::size_t at, std::span<const std::uint16_t> chairs) {
        std::size_t count = std::min(chairs.size(), kMaxChairs);
        put(at, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            put(at + 4 + 4 * i, chairs[i]);
    };
    list(0, agreed);
    list(404, refused);
    put(804, seconds_left);
    return bytes;
}

Bytes private_room_info(const PrivateRoomView& room)
{
    datastream stream;
    // The casts choose each field's width. With 4 chairs: 23 bytes up to the scores, 4 for their
    // count, 16 for the scores and 1 at the end make 44.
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
    // std::int64_t may be long on some platforms, and a vector of long is not a vector of long
    // long, hence the copy.
    std::vector<long long> wide(results.begin(), results.end());
    std::vector<unsigned char> bytes(statistics.begin(), statistics.end());
    stream.pushValueVector(wide);
    stream.pushValueVector(bytes);
    return bytes_of(stream);
}

} // namespace kqsrv::game
