#pragma once
// The private-room messages of the game server (main 10) and their records. The fixed records
// are packed, little-endian, without padding; the room information and the room end travel in
// the binary stream (datastream) and are read with StreamValue.

#include "GameLib/Platform/PFDefine/datastream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint16_t SUB_GR_PRIVATE_INFO = 401;
inline constexpr std::uint16_t SUB_GR_CREATE_PRIVATE = 402;
inline constexpr std::uint16_t SUB_GR_CREATE_PRIVATE_SUCESS = 403;
inline constexpr std::uint16_t SUB_GR_JOIN_PRIVATE = 404;
inline constexpr std::uint16_t SUB_GF_PRIVATE_ROOM_INFO = 405;
inline constexpr std::uint16_t SUB_GR_PRIVATE_DISMISS = 406;
inline constexpr std::uint16_t SUB_GF_PRIVATE_END = 407;
inline constexpr std::uint16_t SUB_GR_PRIVATE_AGAIN = 408;

// The rule bit every created room carries.
inline constexpr std::uint32_t PRIVATE_RULE_CREATED = 1u << 12;
// Room number -> server id: room / 10000 - 10.
inline constexpr int PrivateRoomServerID(int iRoomNum)
{
    return iRoomNum / 10000 - 10;
}

#pragma pack(push, 1)

// Sent by the server after the logon; its content is not read by this client.
struct CMD_GR_Private_Info {
    std::uint8_t cbData[294];
};

struct CMD_GR_Create_Private {
    std::uint8_t cbGameType; // @0 zero
    std::uint8_t bPlayCoutIdex; // @1 hand-count choice (0 or 1)
    std::uint8_t bGameTypeIdex; // @2 zero
    std::uint32_t bGameRuleIdex; // @3 rule bits, PRIVATE_RULE_CREATED always set
    char stHttpChannel[32]; // @7 zero
};

// Handed to the private sink, which ignores it.
struct CMD_GR_Create_Private_Sucess {
    std::uint8_t cbData[12];
};

struct CMD_GR_Join_Private {
    std::int32_t dwRoomNum;
};

struct CMD_GR_Dismiss_Private {
    std::uint8_t bDismiss; // 1 agree, 0 refuse
};

struct CMD_GR_Again_Private {
    std::uint8_t cbData[32]; // all zero
};

inline constexpr std::size_t PRIVATE_DISMISS_CHAIRS = 100;

struct CMD_GF_Private_Dismiss_Info {
    std::uint32_t dwDissUserCout; // @0 players who agreed
    std::uint32_t dwDissChairID[PRIVATE_DISMISS_CHAIRS]; // @4
    std::uint32_t dwNotAgreeUserCout; // @404 players who refused
    std::uint32_t dwNotAgreeChairID[PRIVATE_DISMISS_CHAIRS]; // @408

    // The vote's remaining seconds travel in the last refusal slot (@804), which four players
    // never reach.
    std::uint32_t GetRemainingTime() const { return dwNotAgreeChairID[PRIVATE_DISMISS_CHAIRS - 1]; }
};

#pragma pack(pop)

static_assert(sizeof(CMD_GR_Private_Info) == 294);
static_assert(sizeof(CMD_GR_Create_Private) == 39);
static_assert(offsetof(CMD_GR_Create_Private, bGameRuleIdex) == 3);
static_assert(sizeof(CMD_GR_Create_Private_Sucess) == 12);
static_assert(sizeof(CMD_GR_Join_Private) == 4);
static_assert(sizeof(CMD_GR_Again_Private) == 32);
static_assert(sizeof(CMD_GF_Private_Dismiss_Info) == 808);
static_assert(offsetof(CMD_GF_Private_Dismiss_Info, dwNotAgreeUserCout) == 404);
static_assert(offsetof(CMD_GF_Private_Dismiss_Info, dwNotAgreeChairID) + 4 * (PRIVATE_DISMISS_CHAIRS - 1) == 804);

// Room information, before and between hands. In memory the last stream value (bStartGame2)
// sits before the score vector, although the stream carries it after.
struct CMD_GF_Private_Room_Info {
    std::uint8_t bPlayCoutIdex { 0 }; // not used by this client
    std::uint8_t cbGameType { 0 };
    std::uint32_t bGameRuleIdex { 0 }; // same bit numbering as the create panel's rule bits
    std::uint8_t bStartGame { 0 }; // non-zero once the room's play has begun
    std::uint32_t dwPlayCout { 0 }; // hands played so far
    std::uint32_t dwRoomNum { 0 };
    std::uint32_t dwCreateUserID { 0 };
    std::uint32_t dwPlayTotal { 0 };
    std::uint8_t bStartGame2 { 0 }; // not used by this client
    std::vector<int> kWinLoseScore; // per chair

    void StreamValue(datastream& kData, bool bSend);
};

// Room end: each chair's final result and eight statistics bytes per chair.
struct CMD_GF_Private_End_Info {
    std::vector<long long> lPlayerWinLose;
    std::vector<std::uint8_t> lPlayerAction;

    void StreamValue(datastream& kData, bool bSend);
};
