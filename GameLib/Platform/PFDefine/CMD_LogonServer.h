#pragma once
// The logon server's conversations: command numbers and the fixed-layout records of main 1
// (sign-in and registration) and main 3 (profile, account info, changes, notices, game records).
// The server-list records of main 2 are in GameListDefine.h.
//
// Every record is packed, little-endian, with the size the peers expect (checked below). Texts
// are zero-terminated byte strings in fixed fields; the client sends UTF-8 and the server answers
// in the GBK code page. Records whose last field is a text travel cut after that text's zero
// (the *_FIXED constants give the part before it).

#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Platform/PFDefine/GameListDefine.h"
#include "GameLib/Platform/PFDefine/PacketHelper.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are laid out as they travel");

// --- Main 1: sign-in ---------------------------------------------------------------------------

inline constexpr std::uint16_t MDM_GP_LOGON = 1;
inline constexpr std::uint16_t SUB_GP_LOGON_ACCOUNTS = 2;    // -> CMD_GP_LogonAccounts
inline constexpr std::uint16_t SUB_GP_REGISTER_ACCOUNTS = 3; // -> CMD_GP_RegisterAccounts
inline constexpr std::uint16_t SUB_GP_LOGON_SUCCESS = 100;   // <- CMD_GP_LogonSuccess
inline constexpr std::uint16_t SUB_GP_LOGON_FAILURE = 101;   // <- CMD_GP_LogonFailure
inline constexpr std::uint16_t SUB_GP_LOGON_FINISH = 102;    // <- empty; the client closes the link
inline constexpr std::uint16_t SUB_GP_LOGON_NOTE = 103;      // <- logged only by the client
inline constexpr std::uint16_t SUB_GP_MATCH_SIGNUP = 106;    // <- 10-byte entries (matches)
inline constexpr std::uint16_t SUB_GP_LOGON_IGNORED = 107;   // <- ignored by the client
inline constexpr std::uint16_t SUB_GP_UPDATE_NOTIFY = 200;   // <- CMD_GP_UpdateNotify

// The constant words that open and close both sign-in requests.
inline constexpr std::uint32_t LOGON_LEAD = 2000;
inline constexpr std::uint16_t LOGON_TAIL = 3;

// Refusal codes (1,101) after which the client registers the account on the same link. A server
// never refuses a registration with either of them.
inline constexpr std::uint32_t LOGON_CODE_UNKNOWN_ACCOUNT = 1;
inline constexpr std::uint32_t LOGON_CODE_UNKNOWN_ACCOUNT_ALT = 3;

inline constexpr std::size_t LEN_PASSWORD = 33;
inline constexpr std::size_t LEN_ACCOUNTS = 32;
inline constexpr std::size_t LEN_NICKNAME = 32;
inline constexpr std::size_t LEN_REGISTER_NICKNAME = 99;

#pragma pack(push, 1)

// (1,2) account logon, client to server.
struct CMD_GP_LogonAccounts {
    std::uint32_t lead;                  // @0 LOGON_LEAD
    char reserved4[33];                  // @4 zero
    char password[LEN_PASSWORD];         // @37
    char accounts[LEN_ACCOUNTS];         // @70
    std::uint16_t tail;                  // @102 LOGON_TAIL
    char reserved104[2];                 // @104 zero
};

// (1,3) registration, client to server; every byte not named is zero.
struct CMD_GP_RegisterAccounts {
    std::uint32_t lead;                  // @0 LOGON_LEAD
    char reserved4[33];                  // @4
    char password[LEN_PASSWORD];         // @37
    char reserved70[33];                 // @70
    std::uint8_t reserved103;            // @103
    std::uint8_t reserved104;            // @104
    std::uint8_t gender;                 // @105 low 8 bits of the WeChat gender value
    char accounts[LEN_ACCOUNTS];         // @106
    char nickName[LEN_REGISTER_NICKNAME]; // @138 UTF-8
    std::uint8_t tail;                   // @237 LOGON_TAIL
};

// (1,100) logon success, server to client. The client reads nothing after the nickname's zero.
struct CMD_GP_LogonSuccess {
    std::uint16_t faceId;         // @0
    std::uint32_t userId;         // @2
    std::uint32_t gameId;         // @6 the number shown to players
    char reserved10[12];          // @10
    std::uint32_t keptValue;      // @22
    char reserved26[4];           // @26
    std::uint32_t spreaderId;     // @30
    std::uint8_t keptFlag;        // @34
    std::int64_t userScore;       // @35
    std::int64_t userInsure;      // @43 shown as room cards
    std::uint8_t gender;          // @51
    std::uint8_t reserved52;      // @52
    char accounts[LEN_ACCOUNTS];  // @53 GBK
    char nickName[LEN_NICKNAME];  // @85 GBK, zero-terminated
};
inline constexpr std::size_t CMD_GP_LogonSuccess_FIXED = 85;

// (1,101) logon failure: a code, then a zero-terminated GBK text.
struct CMD_GP_LogonFailure {
    std::uint32_t errorCode;
    char describeString[128];
};
inline constexpr std::size_t CMD_GP_LogonFailure_FIXED = 4;

// (1,200) update notice: the client opens the page address in a web view.
struct CMD_GP_UpdateNotify {
    char reserved0[6];
    char downloadUrl[256];
};
inline constexpr std::size_t CMD_GP_UpdateNotify_FIXED = 6;

#pragma pack(pop)

static_assert(sizeof(CMD_GP_LogonAccounts) == 106);
static_assert(offsetof(CMD_GP_LogonAccounts, password) == 37);
static_assert(offsetof(CMD_GP_LogonAccounts, accounts) == 70);
static_assert(offsetof(CMD_GP_LogonAccounts, tail) == 102);

static_assert(sizeof(CMD_GP_RegisterAccounts) == 238);
static_assert(offsetof(CMD_GP_RegisterAccounts, password) == 37);
static_assert(offsetof(CMD_GP_RegisterAccounts, gender) == 105);
static_assert(offsetof(CMD_GP_RegisterAccounts, accounts) == 106);
static_assert(offsetof(CMD_GP_RegisterAccounts, nickName) == 138);
static_assert(offsetof(CMD_GP_RegisterAccounts, tail) == 237);

static_assert(offsetof(CMD_GP_LogonSuccess, userId) == 2);
static_assert(offsetof(CMD_GP_LogonSuccess, gameId) == 6);
static_assert(offsetof(CMD_GP_LogonSuccess, keptValue) == 22);
static_assert(offsetof(CMD_GP_LogonSuccess, spreaderId) == 30);
static_assert(offsetof(CMD_GP_LogonSuccess, keptFlag) == 34);
static_assert(offsetof(CMD_GP_LogonSuccess, userScore) == 35);
static_assert(offsetof(CMD_GP_LogonSuccess, userInsure) == 43);
static_assert(offsetof(CMD_GP_LogonSuccess, gender) == 51);
static_assert(offsetof(CMD_GP_LogonSuccess, accounts) == 53);
static_assert(offsetof(CMD_GP_LogonSuccess, nickName) == CMD_GP_LogonSuccess_FIXED);
static_assert(sizeof(CMD_GP_LogonSuccess) == 117);

static_assert(offsetof(CMD_GP_LogonFailure, describeString) == CMD_GP_LogonFailure_FIXED);
static_assert(offsetof(CMD_GP_UpdateNotify, downloadUrl) == CMD_GP_UpdateNotify_FIXED);

// --- Main 2: server list (records in GameListDefine.h) -------------------------------------------

inline constexpr std::uint16_t MDM_GP_SERVER_LIST = 2;
inline constexpr std::uint16_t SUB_GP_LIST_TYPE = 100;   // <- logged only
inline constexpr std::uint16_t SUB_GP_LIST_KIND = 101;   // <- n x tagGameKind
inline constexpr std::uint16_t SUB_GP_LIST_SERVER = 104; // <- n x tagGameServer
inline constexpr std::uint16_t SUB_GP_LIST_MATCH = 105;  // <- 99-byte match records
inline constexpr std::uint16_t SUB_GP_LIST_FINISH = 200; // <- empty
inline constexpr std::uint16_t SUB_GP_ONLINE_FIRST = 300; // <- 300 to 302: online counts, logged only
inline constexpr std::uint16_t SUB_GP_ONLINE_LAST = 302;

// --- Main 3: user services (call missions, one request at a time per link) -----------------------

inline constexpr std::uint16_t MDM_GP_USER_SERVICE = 3;
inline constexpr std::uint16_t SUB_GP_USER_INDIVIDUAL = 301;   // <- CMD_GP_UserIndividual + tagged texts
inline constexpr std::uint16_t SUB_GP_QUERY_INDIVIDUAL = 302;  // -> CMD_GP_QueryIndividual
inline constexpr std::uint16_t SUB_GP_MODIFY_INDIVIDUAL = 303; // -> CMD_GP_ModifyIndividual + tagged texts
inline constexpr std::uint16_t SUB_GP_QUERY_ACCOUNTINFO = 304; // -> CMD_GP_QueryAccountInfo, <- CMD_GP_UserAccountInfo
inline constexpr std::uint16_t SUB_GP_QUERY_NOTICE = 500;      // -> CMD_GP_QueryNotice
inline constexpr std::uint16_t SUB_GP_PUBLIC_NOTICE = 501;     // <- CMD_GP_PublicNotice (found)
inline constexpr std::uint16_t SUB_GP_GAME_RECORD_LIST = 550;  // -> CMD_GP_QueryGameRecordList, <- list stream
inline constexpr std::uint16_t SUB_GP_GAME_RECORD_TOTAL = 551; // -> CMD_GP_QueryGameRecordTotal, <- room stream
inline constexpr std::uint16_t SUB_GP_OPERATE_SUCCESS = 900;   // <- CMD_GP_OperateSuccess
inline constexpr std::uint16_t SUB_GP_OPERATE_FAILURE = 901;   // <- CMD_GP_OperateFailure (also a missing notice)

// Tagged item types behind the profile reply (301) and the change request (303). The change
// request lists its texts in the order 1, 3, 2, 8, 6, 7, 4, 5, 9, 10, 12, 13; this system only
// ever changes one of 1, 10 and 13 at a time.
inline constexpr std::uint16_t DTP_GP_UI_NICKNAME = 1;
inline constexpr std::uint16_t DTP_GP_UI_TEXT2 = 2;
inline constexpr std::uint16_t DTP_GP_UI_TEXT3 = 3;
inline constexpr std::uint16_t DTP_GP_UI_TEXT4 = 4;
inline constexpr std::uint16_t DTP_GP_UI_TEXT5 = 5;
inline constexpr std::uint16_t DTP_GP_UI_TEXT6 = 6;
inline constexpr std::uint16_t DTP_GP_UI_TEXT7 = 7;
inline constexpr std::uint16_t DTP_GP_UI_TEXT8 = 8;
inline constexpr std::uint16_t DTP_GP_UI_TEXT9 = 9;
inline constexpr std::uint16_t DTP_GP_UI_HEAD_HTTP = 10; // head-image address
inline constexpr std::uint16_t DTP_GP_UI_IP = 11;        // the player's address as the server saw it
inline constexpr std::uint16_t DTP_GP_UI_CHANNEL = 12;   // distribution channel
inline constexpr std::uint16_t DTP_GP_UI_LOCATION = 13;  // "lat:lng"

// Longest data of each profile text (301); the client skips longer entries.
inline constexpr std::size_t LEN_HEAD_HTTP = 256;
inline constexpr std::size_t LEN_USER_IP = 32;
inline constexpr std::size_t LEN_CHANNEL = 32;
inline constexpr std::size_t LEN_LOCATION = 32;

// The tagged area behind a change request holds at most this many bytes.
inline constexpr std::size_t LEN_MODIFY_TAGGED = 20434;

inline constexpr std::size_t LEN_NOTICE_KEY = 32;

#pragma pack(push, 1)

// (3,302) profile query.
struct CMD_GP_QueryIndividual {
    std::uint32_t userId;
};

// (3,301) profile reply, followed by tagged texts (DTP_GP_UI_HEAD_HTTP, _IP, _CHANNEL, _LOCATION).
struct CMD_GP_UserIndividual {
    std::uint32_t userId;
    std::uint32_t starTotal;
    std::uint32_t starCount;
};

// (3,303) change request, followed by tagged texts (the one field being changed).
struct CMD_GP_ModifyIndividual {
    std::uint8_t gender;          // @0
    std::uint32_t userId;         // @1, not aligned
    char password[LEN_PASSWORD];  // @5
};

// (3,304) account info query; the reply uses the same sub command.
struct CMD_GP_QueryAccountInfo {
    std::uint32_t userId;
};

// (3,304) account info reply.
struct CMD_GP_UserAccountInfo {
    std::uint16_t faceId;         // @0
    std::uint32_t userId;         // @2
    std::uint32_t gameId;         // @6
    char reserved10[12];          // @10
    std::uint32_t keptValue;      // @22
    char reserved26[4];           // @26
    std::uint32_t spreaderId;     // @30
    char reserved34[33];          // @34
    char accounts[LEN_ACCOUNTS];  // @67 GBK
    char nickName[64];            // @99 GBK
    char userIp[LEN_USER_IP];     // @163
    std::int64_t userScore;       // @195
    std::int64_t userInsure;      // @203
    std::uint8_t gender;          // @211
};

// (3,500) notice request: the key, zero-filled (a key of 32 bytes has no terminator).
struct CMD_GP_QueryNotice {
    char key[LEN_NOTICE_KEY];
};

// (3,501) notice found: a code (0), then the zero-terminated GBK text.
struct CMD_GP_PublicNotice {
    std::uint32_t resultCode;
    char noticeText[SOCKET_TCP_PAYLOAD - 4];
};
inline constexpr std::size_t CMD_GP_PublicNotice_FIXED = 4;

// (3,900) success and (3,901) failure: a code, then a zero-terminated GBK text.
struct CMD_GP_OperateSuccess {
    std::uint32_t resultCode;
    char describeString[128];
};
struct CMD_GP_OperateFailure {
    std::uint32_t resultCode;
    char describeString[128];
};
inline constexpr std::size_t CMD_GP_Operate_FIXED = 4;

// (3,550) room list of a player; the reply is a tagPrivateRandTotalRecordList stream.
struct CMD_GP_QueryGameRecordList {
    std::uint32_t userId;
};

// (3,551) detail of one room; the reply is a tagPrivateRandTotalRecord stream.
struct CMD_GP_QueryGameRecordTotal {
    std::uint32_t reserved0; // 0
    std::uint32_t recordId;
};

#pragma pack(pop)

static_assert(sizeof(CMD_GP_QueryIndividual) == 4);
static_assert(sizeof(CMD_GP_UserIndividual) == 12);
static_assert(sizeof(CMD_GP_ModifyIndividual) == 38);
static_assert(offsetof(CMD_GP_ModifyIndividual, userId) == 1);
static_assert(offsetof(CMD_GP_ModifyIndividual, password) == 5);
static_assert(sizeof(CMD_GP_QueryAccountInfo) == 4);
static_assert(offsetof(CMD_GP_UserAccountInfo, keptValue) == 22);
static_assert(offsetof(CMD_GP_UserAccountInfo, spreaderId) == 30);
static_assert(offsetof(CMD_GP_UserAccountInfo, accounts) == 67);
static_assert(offsetof(CMD_GP_UserAccountInfo, nickName) == 99);
static_assert(offsetof(CMD_GP_UserAccountInfo, userIp) == 163);
static_assert(offsetof(CMD_GP_UserAccountInfo, userScore) == 195);
static_assert(offsetof(CMD_GP_UserAccountInfo, userInsure) == 203);
static_assert(offsetof(CMD_GP_UserAccountInfo, gender) == 211);
static_assert(sizeof(CMD_GP_UserAccountInfo) == 212);
static_assert(sizeof(CMD_GP_QueryNotice) == 32);
static_assert(sizeof(CMD_GP_PublicNotice) == SOCKET_TCP_PAYLOAD);
static_assert(offsetof(CMD_GP_OperateSuccess, describeString) == CMD_GP_Operate_FIXED);
static_assert(offsetof(CMD_GP_OperateFailure, describeString) == CMD_GP_Operate_FIXED);
static_assert(sizeof(CMD_GP_QueryGameRecordList) == 4);
static_assert(sizeof(CMD_GP_QueryGameRecordTotal) == 8);
