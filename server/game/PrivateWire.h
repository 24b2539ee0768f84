#pragma once
// The private-room records (main 10) as the game server reads and writes them.

#include "server/game/GameWire.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kqsrv::game {

namespace cmd {
inline constexpr std::uint16_t kMainPrivate = 10;
inline constexpr std::uint16_t kPrivateInfo = 401; // <- releases the client's pending create or join
inline constexpr std::uint16_t kCreatePrivate = 402; // -> create a room
inline constexpr std::uint16_t kJoinPrivate = 404; // -> join a room by number
inline constexpr std::uint16_t kPrivateRoomInfo = 405; // <- the room's state
inline constexpr std::uint16_t kPrivateDismiss = 406; // -> a vote (1 byte) / <- the vote's state
inline constexpr std::uint16_t kPrivateEnd = 407; // <- the room is over
inline constexpr std::uint16_t kPrivateAgain = 408; // -> dismiss before the first hand / play again
} // namespace cmd

inline constexpr std::size_t kPrivateInfoSize = 294;
inline constexpr std::size_t kCreatePrivateSize = 39;
inline constexpr std::size_t kJoinPrivateSize = 4;
inline constexpr std::size_t kPrivateAgainSize = 32;
inline constexpr std::size_t kDismissInfoSize = 808;
inline constexpr std::size_t kDismissVoteSize = 1;
// The rule bit every create request carries.
inline constexpr std::uint32_t kRuleAlwaysSet = 0x1000;

struct CreatePrivate {
    std::uint8_t hand_choice { 0 }; // 0 or 1
    std::uint32_t rules { 0 };
};
// (10,402), 39 bytes: zero, hand-count choice, zero, rule bits u32, 32 zero bytes. None for another
// size or a choice other than 0 and 1.
std::optional<CreatePrivate> read_create_private(std::span<const std::uint8_t> payload);
// (10,404), 4 bytes: the room number.
std::optional<std::int32_t> read_join_private(std::span<const std::uint8_t> payload);

// (10,406) from the client: one byte, 1 agrees to dismiss the room, 0 refuses. None otherwise.
std::optional<bool> read_dismiss_vote(std::span<const std::uint8_t> payload);

// (10,406) to the table, 808 bytes of u32: agreeing count, their chairs (room for 100), refusing
// count at 404, their chairs from 408, the vote's remaining seconds at 804.
Bytes dismiss_info(
    std::span<const std::uint16_t> agreed, std::span<const std::uint16_t> refused, std::uint32_t seconds_left);

struct PrivateRoomView {
    std::uint8_t game_type { 0 };
    std::uint32_t rules { 0 };
    bool started { false };
    std::uint32_t hands_played { 0 };
    std::uint32_t room_number { 0 };
    std::uint32_t owner_user_id { 0 };
    std::uint32_t total_hands { 0 };
    std::vector<std::int32_t> scores; // per chair
};
// (10,405) as a binary stream: u8 0, u8 game type, u32 rules, u8 started, u32 hands played,
// u32 room number, u32 owner, u32 total hands, vector<i32> scores, u8 0 (44 bytes with 4 chairs).
Bytes private_room_info(const PrivateRoomView& room);
// (10,407) as a binary stream: vector<i64> results, vector<u8> statistics (8 per chair).
Bytes private_end(const std::vector<std::int64_t>& results, const std::vector<std::uint8_t>& statistics);

} // namespace kqsrv::game
