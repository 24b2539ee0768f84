/*
 * Defines the numbers and byte layouts that client and game server must agree on. A message is
 * named by a main and a sub command together, as the sub numbers repeat from group to group: 100
 * is a logon success under main 1, a user entering under main 3 and the game status under main
 * 100. The records are packed so that their members fall on the exact bytes of the message, and
 * some are only heads with text or tagged items behind them. Multi-byte members are plain integers
 * with no byte swapping, so the layouts fit a little-endian machine directly. The assertions at
 * the end stop the build when a layout shifts.
 */
#pragma once
// The game server's command numbers and the fixed-layout records of its logon, configuration,
// user, frame and system messages. Packed, little-endian, without padding.

#include "GameLib/Kernel/kernel/user/UserDefine.h"

#include <cstddef>
#include <cstdint>

// Main commands.
inline constexpr std::uint16_t MDM_GR_LOGON = 1;
inline constexpr std::uint16_t MDM_GR_CONFIG = 2;
inline constexpr std::uint16_t MDM_GR_USER = 3;
inline constexpr std::uint16_t MDM_GR_STATUS = 4;
inline constexpr std::uint16_t MDM_GR_MATCH = 9;
inline constexpr std::uint16_t MDM_GR_PRIVATE = 10;
inline constexpr std::uint16_t MDM_GF_FRAME = 100;
inline constexpr std::uint16_t MDM_GF_GAME = 200;
inline constexpr std::uint16_t MDM_CM_SYSTEM = 1000;

// Logon (main 1).
inline constexpr std::uint16_t SUB_GR_LOGON_USERID = 1;
// The replies to a logon share the main command with the request, and the sub number alone tells
// them apart.
inline constexpr std::uint16_t SUB_GR_LOGON_SUCCESS = 100;
inline constexpr std::uint16_t SUB_GR_LOGON_FAILURE = 101;
inline constexpr std::uint16_t SUB_GR_LOGON_FINISH = 102;
inline constexpr std::uint16_t SUB_GR_UPDATE_NOTIFY = 200;

// Configuration (main 2).
inline constexpr std::uint16_t SUB_GR_CONFIG_COLUMN = 100;
inline constexpr std::uint16_t SUB_GR_CONFIG_SERVER = 101;
inline constexpr std::uint16_t SUB_GR_CONFIG_PROPERTY = 102;
inline constexpr std::uint16_t SUB_GR_CONFIG_FINISH = 103;
inline constexpr std::uint16_t SUB_GR_CONFIG_USER_RIGHT = 104;

// Users (main 3).
inline constexpr std::uint16_t SUB_GR_USER_SITDOWN = 3;
inline constexpr std::uint16_t SUB_GR_USER_STANDUP = 4;
inline constexpr std::uint16_t SUB_GR_USER_ENTER = 100;
// The same value as SUB_GR_LOGON_FAILURE, so a handler must look at the main command before the
// sub command.
inline constexpr std::uint16_t SUB_GR_USER_SCORE = 101;
inline constexpr std::uint16_t SUB_GR_USER_STATUS = 102;
inline constexpr std::uint16_t SUB_GR_REQUEST_FAILURE = 103;
inline constexpr std::uint16_t SUB_GR_USER_CHAT = 201;
inline constexpr std::uint16_t SUB_GR_USER_EXPRESSION = 202;
inline constexpr std::uint16_t SUB_GR_WISPER_CHAT = 203;
inline constexpr std::uint16_t SUB_GR_WISPER_EXPRESSION = 204;
inline constexpr std::uint16_t SUB_GR_PROPERTY_SUCCESS = 301;
inline constexpr std::uint16_t SUB_GR_PROPERTY_FAILURE = 302;
inline constexpr std::uint16_t SUB_GR_PROPERTY_MESSAGE = 303;
inline constexpr std::uint16_t SUB_GR_PROPERTY_EFFECT = 304;
inline constexpr std::uint16_t SUB_GR_PROPERTY_TRUMPET = 305;
inline constexpr std::uint16_t SUB_GR_GLAD_MESSAGE = 400;

// Table status (main 4).
inline constexpr std::uint16_t SUB_GR_TABLE_INFO = 100;
inline constexpr std::uint16_t SUB_GR_TABLE_STATUS = 101;

// Game frame (main 100).
inline constexpr std::uint16_t SUB_GF_GAME_OPTION = 1;
inline constexpr std::uint16_t SUB_GF_USER_READY = 2;
inline constexpr std::uint16_t SUB_GF_USER_CHAT = 10;
inline constexpr std::uint16_t SUB_GF_USER_EXPRESSION = 11;
inline constexpr std::uint16_t SUB_GF_TABLE_TALK = 12;
// Sub numbers 100 and 101 are also used under mains 1 to 4; here they belong to main 100.
inline constexpr std::uint16_t SUB_GF_GAME_STATUS = 100;
inline constexpr std::uint16_t SUB_GF_GAME_SCENE = 101;
inline constexpr std::uint16_t SUB_GF_LOOKON_STATUS = 102;
inline constexpr std::uint16_t SUB_GF_SYSTEM_MESSAGE = 200;
inline constexpr std::uint16_t SUB_GF_ACTION_MESSAGE = 201;
inline constexpr std::uint16_t SUB_GF_MATCH_403 = 403;
inline constexpr std::uint16_t SUB_GF_MATCH_WAIT_TIP = 404;
inline constexpr std::uint16_t SUB_GF_MATCH_405 = 405;

// System (main 1000).
inline constexpr std::uint16_t SUB_CM_SYSTEM_MESSAGE = 1;

// System message type bits.
inline constexpr std::uint16_t SMT_CHAT = 0x0001;
// Each type is a single bit, so one value can carry several: 0x0402 is SMT_EJECT together with
// SMT_CLOSE_LINK. Test with a mask, not by comparing the whole value.
inline constexpr std::uint16_t SMT_EJECT = 0x0002;
inline constexpr std::uint16_t SMT_CLOSE_ROOM = 0x0100;
inline constexpr std::uint16_t SMT_CLOSE_GAME = 0x0200;
inline constexpr std::uint16_t SMT_CLOSE_LINK = 0x0400;

// Tagged items behind the user-enter head.
inline constexpr std::uint16_t DTP_GR_NICK_NAME = 10;
inline constexpr std::uint16_t DTP_GR_GROUP_NAME = 11;
inline constexpr std::uint16_t DTP_GR_UNDER_WRITE = 12;

// Largest frame or game message a handler accepts (a packet without its header).
inline constexpr int SOCKET_TCP_PAYLOAD_MAX = 16376;

// Sizes text fields inside packed records, so a change moves what follows them: in
// CMD_GR_LogonUserID 16 + 33 = 49 starts szMachineID and 49 + 33 = 82 starts wKindID.
inline constexpr std::size_t LEN_GR_PASSWORD = 33;

#pragma pack(push, 1)

struct CMD_GR_LogonUserID {
    std::uint32_t dwPlazaVersion; // @0
    // Members sent as zero still have to be there, since the ones behind them are found by offset.
    std::uint32_t dwFrameVersion; // @4 zero
    std::uint32_t dwProcessVersion; // @8 the game version
    std::uint32_t dwUserID; // @12
    char szPassword[LEN_GR_PASSWORD]; // @16
    char szMachineID[LEN_GR_PASSWORD]; // @49 zero
    std::uint16_t wKindID; // @82
};

struct CMD_GR_LogonSuccess {
    std::uint32_t dwUserRight;
    std::uint32_t dwMasterRight;
};

// Logon failure (1,101) and request failure (3,103): the text follows from byte 4.
struct CMD_GR_FailureHead {
    // The head has no length for the text, so only the size of the packet bounds it: a packet of
    // 20 bytes leaves 16 for text.
    std::int32_t lErrorCode;
};

// The update notice (1,200): a head the client does not read, then the download address.
inline constexpr int SIZE_UPDATE_NOTIFY_HEAD = 15;

struct CMD_GR_ConfigServer {
    std::uint16_t wTableCount;
    std::uint16_t wChairCount;
    // Keeps the record at its full 2 + 2 + 6 = 10 bytes, although these six are not used.
    std::uint8_t cbUnread[6];
};

struct CMD_GR_UserSitDown {
    std::uint16_t wTableID;
    std::uint16_t wChairID;
    // A fixed field: all 33 bytes are part of the record however short the text is, giving 2 + 2 +
    // 33 = 37.
    char szPassword[LEN_GR_PASSWORD];
};

struct CMD_GR_UserStandUp {
    std::uint16_t wTableID;
    std::uint16_t wChairID;
    // The single last byte makes the size 5. Without packing the compiler would round it up to 6.
    std::uint8_t cbForceLeave;
};

struct CMD_GR_UserScore {
    std::uint32_t dwUserID;
    // Defined in UserDefine.h and must stay 52 bytes, because the assertion below expects 4 + 52 =
    // 56.
    tagUserScore UserScore;
};

struct CMD_GR_UserStatus {
    std::uint32_t dwUserID;
    // Likewise from UserDefine.h, with 5 bytes: 4 + 5 = 9.
    tagUserStatus UserStatus;
};

// The fixed head of a user-enter message (3,100); tagged items follow.
struct tagMobileUserInfoHead {
    std::uint32_t dwGameID; // @0
    std::uint32_t dwUserID; // @4
    std::uint32_t dwGroupID; // @8
    std::uint16_t wFaceID; // @12
    // Starts at 14 because wFaceID takes only two bytes. Without packing it would move to 16 and
    // shift the members behind it.
    std::uint32_t dwCustomID; // @14
    std::uint8_t cbGender; // @18
    std::uint8_t cbMemberOrder; // @19
    std::uint8_t cbMasterOrder; // @20
    // Three single bytes come before this, so it sits on an odd offset.
    std::uint16_t wTableID; // @21
    std::uint16_t wChairID; // @23
    std::uint8_t cbUserStatus; // @25
    // Offset 26 is not a multiple of 8. Copy the value out instead of passing a pointer to the
    // member, which would be misaligned.
    std::int64_t lScore; // @26
    std::int64_t lIngot; // @34
    std::int64_t lInsure; // @42
    std::uint32_t dwWinCount; // @50
    std::uint32_t dwLostCount; // @54
    std::uint32_t dwDrawCount; // @58
    std::uint32_t dwFleeCount; // @62
    // Holds its four bytes so that dwExperience stays at 70.
    std::uint32_t dwUnread; // @66
    std::uint32_t dwExperience; // @70
    // Unsigned and 32 bits wide, unlike the signed 64-bit lScore with the same prefix. It ends the
    // head at 74 + 4 = 78, where the tagged items begin.
    std::uint32_t lLoveLiness; // @74
};

struct CMD_GF_GameOption {
    std::uint8_t cbAllowLookon;
    // Packing puts this at offset 1 and the whole record at 1 + 4 + 4 = 9 bytes; with natural
    // alignment it would be 12.
    std::uint32_t dwFrameVersion;
    std::uint32_t dwClientVersion;
};

struct CMD_GF_GameStatus {
    std::uint8_t cbGameStatus;
    std::uint8_t cbAllowLookon; // not read
};

// A system message: this head, then wLength bytes of text.
struct CMD_CM_SystemMessageHead {
    // Carries the SMT_ bits above, possibly several at once.
    std::uint16_t wType;
    // Can name up to 65535 bytes, while a payload of 16376 has room for 16372 behind this head. A
    // reader has to compare it with the bytes that really arrived.
    std::uint16_t wLength;
};

#pragma pack(pop)

// These must hold for the bytes on the wire, so a failure means the record has to be put back, not
// the number adjusted.
static_assert(sizeof(CMD_GR_LogonUserID) == 84);
static_assert(offsetof(CMD_GR_LogonUserID, szMachineID) == 49);
static_assert(sizeof(CMD_GR_LogonSuccess) == 8);
static_assert(sizeof(CMD_GR_ConfigServer) == 10);
static_assert(sizeof(CMD_GR_UserSitDown) == 37);
static_assert(sizeof(CMD_GR_UserStandUp) == 5);
static_assert(sizeof(CMD_GR_UserScore) == 56);
static_assert(sizeof(CMD_GR_UserStatus) == 9);
static_assert(sizeof(tagMobileUserInfoHead) == 78);
// Offsets are checked besides the size because two changes inside a record can cancel out in its
// total.
static_assert(offsetof(tagMobileUserInfoHead, lScore) == 26);
static_assert(offsetof(tagMobileUserInfoHead, dwExperience) == 70);
static_assert(sizeof(CMD_GF_GameOption) == 9);
static_assert(sizeof(CMD_GF_GameStatus) == 2);
static_assert(sizeof(CMD_CM_SystemMessageHead) == 4);
