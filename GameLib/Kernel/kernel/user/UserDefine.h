#pragma once
// The game server's view of one user: the record every user item keeps, the partial records of
// the score, status and attribute updates, and the right bits of a right word. Packed,
// little-endian, without padding: the records are copied from and compared with wire data.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are laid out as they travel");

// User status (one byte).
inline constexpr std::uint8_t US_NULL = 0x00; // gone: the user leaves the room list
inline constexpr std::uint8_t US_FREE = 0x01; // in the room, not at a table
inline constexpr std::uint8_t US_SIT = 0x02;
inline constexpr std::uint8_t US_READY = 0x03;
inline constexpr std::uint8_t US_LOOKON = 0x04;
inline constexpr std::uint8_t US_PLAYING = 0x05;
inline constexpr std::uint8_t US_OFFLINE = 0x06;

// No table, no chair.
inline constexpr std::uint16_t INVALID_TABLE = 0xFFFF;
inline constexpr std::uint16_t INVALID_CHAIR = 0xFFFF;
// Chairs a table can have at most.
inline constexpr std::uint16_t MAX_CHAIR = 100;

inline constexpr std::size_t LEN_GR_NICKNAME = 32;
inline constexpr std::size_t LEN_GROUP_NAME = 32;
inline constexpr std::size_t LEN_UNDER_WRITE = 32;
inline constexpr std::size_t LEN_USER_NOTE = 32;

#pragma pack(push, 1)

struct tagUserInfo {
    std::uint32_t dwUserID; // @0
    std::uint32_t dwGameID; // @4 the public number
    std::uint32_t dwGroupID; // @8
    char szNickName[LEN_GR_NICKNAME]; // @12
    char szGroupName[LEN_GROUP_NAME]; // @44
    char szUnderWrite[LEN_UNDER_WRITE]; // @76 personal signature
    char szUserIP[32]; // @108 filled by the game scene from the profile
    char szHeadHttp[256]; // @140 same source
    char szUserGps[32]; // @396 same source
    std::uint16_t wFaceID; // @428
    std::uint32_t dwCustomID; // @430
    std::uint8_t cbGender; // @434
    std::uint8_t cbMemberOrder; // @435
    std::uint8_t cbMasterOrder; // @436
    std::uint16_t wTableID; // @437 INVALID_TABLE: none
    std::uint16_t wLastTableID; // @439 not filled
    std::uint16_t wChairID; // @441 INVALID_CHAIR: none
    std::uint8_t cbUserStatus; // @443
    std::int64_t lScore; // @444
    std::int64_t lGrade; // @452 not filled
    std::int64_t lInsure; // @460 bank amount
    std::int64_t lIngot; // @468 filled from the user-enter message, never read
    std::uint32_t dwWinCount; // @476
    std::uint32_t dwLostCount; // @480
    std::uint32_t dwDrawCount; // @484
    std::uint32_t dwFleeCount; // @488
    std::uint32_t dwExperience; // @492
    std::uint32_t lLoveLiness; // @496
    std::uint32_t dwStarTotal; // @500 filled by the game scene from the profile
    std::uint32_t dwStarCount; // @504 same source
    std::uint8_t cbReserved[16]; // @508 not filled
};

// Carried and copied, never interpreted.
struct tagCustomFaceInfo {
    std::uint32_t dwDataSize;
    std::uint32_t dwCustomFace[2304];
};

// The score part of a user record as the score update (3,101) carries it.
struct tagUserScore {
    std::int64_t lScore; // @0
    std::int64_t lGrade; // @8 not applied
    std::int64_t lInsure; // @16
    std::uint32_t dwWinCount; // @24
    std::uint32_t dwLostCount; // @28
    std::uint32_t dwDrawCount; // @32
    std::uint32_t dwFleeCount; // @36
    std::uint32_t dwUserMedal; // @40 not applied
    std::uint32_t dwExperience; // @44
    std::uint32_t lLoveLiness; // @48 not applied
};

// Where a user is and in what state.
struct tagUserStatus {
    std::uint16_t wTableID;
    std::uint16_t wChairID;
    std::uint8_t cbUserStatus;
};

struct tagUserAttrib {
    std::uint8_t cbCompanion; // 0 none; 2 a disliked player
};

#pragma pack(pop)

static_assert(sizeof(tagUserInfo) == 524);
static_assert(offsetof(tagUserInfo, szNickName) == 12);
static_assert(offsetof(tagUserInfo, szHeadHttp) == 140);
static_assert(offsetof(tagUserInfo, wFaceID) == 428);
static_assert(offsetof(tagUserInfo, wTableID) == 437);
static_assert(offsetof(tagUserInfo, wChairID) == 441);
static_assert(offsetof(tagUserInfo, cbUserStatus) == 443);
static_assert(offsetof(tagUserInfo, lScore) == 444);
static_assert(offsetof(tagUserInfo, dwWinCount) == 476);
static_assert(offsetof(tagUserInfo, dwStarCount) == 504);
static_assert(sizeof(tagCustomFaceInfo) == 9220);
static_assert(sizeof(tagUserScore) == 52);
static_assert(offsetof(tagUserScore, dwExperience) == 44);

// Tests of a 32-bit right word.
class CUserRight {
public:
    static bool CanRoomChat(std::uint32_t right) { return (right & 0x00000008u) == 0; }
    static bool CanLookon(std::uint32_t right) { return (right & 0x00000002u) == 0; }
    // The master panel of the table.
    static bool IsGameCheatUser(std::uint32_t right) { return (right & 0x20000000u) != 0; }
};
