#pragma once
// The mahjong game's messages (main command 200 of the game frame) and their records.
//
// Records are packed, little-endian, with the exact sizes the peers expect; each size and the
// offset of every field the table reads is checked at compile time. Fields named unused* are
// part of the layout but carry nothing the table reads (a server may leave them zero).
// KQMJGameCodec.h turns records into bytes and back. Fields of packed records may sit at odd
// addresses: read them by value, never bind a pointer or reference to one.

#include "GameLib/Game/Game/KQMJ/KQMJCardDefine.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are laid out as they travel");

namespace KQMJ {

constexpr uint16_t MDM_GF_GAME = 200;
constexpr uint16_t INVALID_CHAIR = 0xFFFF;
constexpr uint8_t GAME_PLAYER = 4;

// Server to client.
constexpr uint16_t SUB_S_GAME_START = 100;
constexpr uint16_t SUB_S_OUT_CARD = 101;
constexpr uint16_t SUB_S_SEND_CARD = 102;
constexpr uint16_t SUB_S_SEND_CARD_CSGANG = 103;
constexpr uint16_t SUB_S_OPERATE_NOTIFY = 104;
constexpr uint16_t SUB_S_OPERATE_RESULT = 105;
constexpr uint16_t SUB_S_GAME_END = 106;
constexpr uint16_t SUB_S_TRUSTEE = 107;
constexpr uint16_t SUB_S_CHI_HU = 108;
constexpr uint16_t SUB_S_GANG_SCORE = 110;
constexpr uint16_t SUB_S_OUT_CARD_CSGANG = 111;
constexpr uint16_t SUB_S_XIAO_HU = 112;
constexpr uint16_t SUB_S_GAME_END_LAST_CARD = 113;
constexpr uint16_t SUB_S_USE_HAIDI = 114;
constexpr uint16_t SUB_S_MASTER_HANDCARD = 120;
constexpr uint16_t SUB_S_MASTER_LEFTCARD = 121;
constexpr uint16_t SUB_S_GAME_OPTIONS = 300;

// Client to server.
constexpr uint16_t SUB_C_OUT_CARD = 1;
constexpr uint16_t SUB_C_OPERATE_CARD = 3;
constexpr uint16_t SUB_C_TRUSTEE = 4;
constexpr uint16_t SUB_C_XIAO_HU = 5;
constexpr uint16_t SUB_C_MASTER_REQUEST = 6;   // no payload
constexpr uint16_t SUB_C_MASTER_CHECK_CARD = 7;
constexpr uint16_t SUB_C_MASTER_BIRD_COUNT = 8;
constexpr uint16_t SUB_C_USE_HAIDI = 10;
constexpr uint16_t SUB_C_GAME_OPTION = 11;
constexpr uint16_t SUB_C_NO_GAME_OPTION = 12;

// Game status bytes of the scene-restore message: free restores a waiting table, both play
// statuses restore a table in play.
constexpr uint8_t GS_MJ_FREE = 0;
constexpr uint8_t GS_MJ_PLAY = 101;
constexpr uint8_t GS_MJ_PLAY_ALT = 102;

constexpr uint8_t MASTER_NO_BIRD = 255; // bird count choice "none"

} // namespace KQMJ

#pragma pack(push, 1)

// --- scene restore ---

struct CMD_S_StatusFree {
    uint8_t unused[14];
};

struct CMD_S_StatusPlay {
    uint8_t unused0[8];
    uint16_t bankerChair;
    uint16_t currentChair;     // 0xFFFF = none
    uint8_t actionCard;
    uint32_t actionMask;
    uint8_t leftCardCount;
    uint8_t unused18[12];
    uint16_t outCardChair;     // 0xFFFF = none
    uint8_t outCard;           // 0 = none
    uint8_t discardCount[4];
    uint8_t discardCards[4][60];
    uint8_t handCount;
    uint8_t handCards[14];
    uint8_t unused292;
    uint8_t weaveCount[4];
    CMD_WeaveItem weaves[4][4];
    uint8_t hasCSGang[4];
};

// --- server messages ---

struct CMD_S_GetGameOptions {
    uint8_t multiple; // the room's score multiple
    uint8_t option2;  // sent back in SUB_C_GAME_OPTION
};

struct CMD_S_GameStart {
    uint8_t unused0[4];
    uint16_t bankerChair;
    uint16_t currentChair;
    uint32_t actionMask;
    uint8_t cards[56];     // the first 13 are the receiving player's hand
    uint8_t leftCardCount;
    uint8_t xiaoHuPhase;   // 1 = small-hu declarations come first
};

struct CMD_S_OutCard {
    uint16_t outChair;
    uint8_t outCard;
};

struct CMD_S_OutCard_CSGang {
    uint16_t outChair;
    uint8_t card1;
    uint8_t card2;
};

struct CMD_S_SendCard {
    uint8_t unused0;
    uint8_t card;          // 0 = no draw, the turn only
    uint32_t actionMask;
    uint16_t currentChair; // the drawer
    uint8_t actionCard;
    uint8_t unused9[9];
};

struct CMD_S_SendCard_CSGang {
    uint8_t unused0;
    uint8_t card1;
    uint8_t card2;
    uint32_t actionMask;   // only the hu bit is acted on
    uint16_t chair;
};

struct CMD_S_OperateNotify {
    uint8_t unused0[2];
    uint32_t actionMask;
    uint8_t actionCard;
    uint8_t unused7[5];
};

struct CMD_S_OperateResult {
    uint16_t operateChair;
    uint16_t provideChair;
    uint32_t operateCode;  // one action bit
    uint8_t operateCard;
};

struct CMD_S_Trustee {
    uint8_t trustee;       // 1 = auto-play on
    uint16_t chair;
};

struct CMD_S_ChiHu {
    uint16_t huChair;
    uint16_t provideChair; // equals huChair for a self-drawn win
    uint8_t huCard;
    uint8_t unused5[10];
};

struct CMD_S_GangScore {
    uint8_t unused[35];
};

struct CMD_S_XiaoHu {
    uint16_t chair;
    uint32_t xiaoHuRight;  // 0x4000 / 0x8000 / 0x10000 / 0x20000
    uint8_t cardCount;
    uint8_t cards[14];
};

struct CMD_S_UseHaiDi {
    uint16_t chair;        // the seat offered the sea-bottom card
};

struct CMD_S_GameEnd_LastCard {
    uint8_t count;
    uint8_t cards[108];
};

struct CMD_S_GameEnd {
    uint8_t handCount[4];
    uint8_t handCards[4][14];
    uint16_t provideChair[4];  // per chair: whose card it won on (itself when self-drawn)
    uint32_t huRightA[4];      // second in the rights text
    uint32_t huRightB[4];      // third in the rights text
    uint32_t huRightC[4];      // first in the rights text
    int64_t scoreAdjust[4];    // subtracted from the total to judge the winner
    int64_t totalScore[4];     // the hand's score
    uint8_t unused180[24];
    int64_t gangScore[4];      // times the room multiple, subtracted to judge the winner
    uint8_t unused236[38];
    uint8_t weaveCount[4];
    CMD_WeaveItem weaves[4][4];
    uint8_t birdCards[10];
    uint8_t birdHits[4];
    uint8_t birdCount;
    uint8_t birdHitTotal;      // birds that hit the winner
};

struct MasterLeftCard {
    uint8_t leftCount[34];     // cards of each index still in the wall
    uint8_t checkCard;         // the chosen next draw, 0 = none
};

// --- client requests ---

struct CMD_C_OutCard {
    uint8_t cardData;
};

struct OperateCardRequest {
    uint8_t csGangIndex;       // which CS gang card the choice is about (0 otherwise)
    uint32_t operateCode;      // one action bit, 0 = pass
    uint8_t operateCard;       // 0 for peng, pass and hu
};

struct CMD_C_Trustee {
    uint8_t trustee;           // 0: cancel auto-play
};

struct CMD_C_XiaoHu {
    uint32_t action;           // ACT_XIAO_HU to declare, 0 to pass
    uint8_t zero;
};

struct CMD_C_MasterCheckCard {
    uint8_t cardData;
};

struct CMD_C_MasterBirdCount {
    uint8_t birdCount;         // MASTER_NO_BIRD for none
};

struct CMD_C_UseHaiDi {
    uint32_t take;             // 1 take it, 0 pass
};

struct CMD_C_GameOption {
    uint8_t multiple;          // both 0 in SUB_C_NO_GAME_OPTION
    uint8_t option2;
};

#pragma pack(pop)

// Sizes are the wire contract.
static_assert(sizeof(CMD_WeaveItem) == 8);
static_assert(sizeof(CMD_S_StatusFree) == 14);
static_assert(sizeof(CMD_S_StatusPlay) == 429);
static_assert(sizeof(CMD_S_GetGameOptions) == 2);
static_assert(sizeof(CMD_S_GameStart) == 70);
static_assert(sizeof(CMD_S_OutCard) == 3);
static_assert(sizeof(CMD_S_OutCard_CSGang) == 4);
static_assert(sizeof(CMD_S_SendCard) == 18);
static_assert(sizeof(CMD_S_SendCard_CSGang) == 9);
static_assert(sizeof(CMD_S_OperateNotify) == 12);
static_assert(sizeof(CMD_S_OperateResult) == 9);
static_assert(sizeof(CMD_S_Trustee) == 3);
static_assert(sizeof(CMD_S_ChiHu) == 15);
static_assert(sizeof(CMD_S_GangScore) == 35);
static_assert(sizeof(CMD_S_XiaoHu) == 21);
static_assert(sizeof(CMD_S_UseHaiDi) == 2);
static_assert(sizeof(CMD_S_GameEnd_LastCard) == 109);
static_assert(sizeof(CMD_S_GameEnd) == 422);
static_assert(sizeof(MasterLeftCard) == 35);
static_assert(sizeof(CMD_C_OutCard) == 1);
static_assert(sizeof(OperateCardRequest) == 6);
static_assert(sizeof(CMD_C_Trustee) == 1);
static_assert(sizeof(CMD_C_XiaoHu) == 5);
static_assert(sizeof(CMD_C_MasterCheckCard) == 1);
static_assert(sizeof(CMD_C_MasterBirdCount) == 1);
static_assert(sizeof(CMD_C_UseHaiDi) == 4);
static_assert(sizeof(CMD_C_GameOption) == 2);

// Offsets of the fields with more than one neighbour to get wrong.
static_assert(offsetof(CMD_WeaveItem, centerCard) == 4 && offsetof(CMD_WeaveItem, provideChair) == 6);
static_assert(offsetof(CMD_S_StatusPlay, bankerChair) == 8);
static_assert(offsetof(CMD_S_StatusPlay, actionMask) == 13);
static_assert(offsetof(CMD_S_StatusPlay, leftCardCount) == 17);
static_assert(offsetof(CMD_S_StatusPlay, outCardChair) == 30);
static_assert(offsetof(CMD_S_StatusPlay, discardCount) == 33);
static_assert(offsetof(CMD_S_StatusPlay, discardCards) == 37);
static_assert(offsetof(CMD_S_StatusPlay, handCount) == 277);
static_assert(offsetof(CMD_S_StatusPlay, handCards) == 278);
static_assert(offsetof(CMD_S_StatusPlay, weaveCount) == 293);
static_assert(offsetof(CMD_S_StatusPlay, weaves) == 297);
static_assert(offsetof(CMD_S_StatusPlay, hasCSGang) == 425);
static_assert(offsetof(CMD_S_GameStart, bankerChair) == 4);
static_assert(offsetof(CMD_S_GameStart, cards) == 12);
static_assert(offsetof(CMD_S_GameStart, leftCardCount) == 68);
static_assert(offsetof(CMD_S_GameStart, xiaoHuPhase) == 69);
static_assert(offsetof(CMD_S_SendCard, actionMask) == 2 && offsetof(CMD_S_SendCard, currentChair) == 6);
static_assert(offsetof(CMD_S_SendCard, actionCard) == 8);
static_assert(offsetof(CMD_S_SendCard_CSGang, actionMask) == 3 && offsetof(CMD_S_SendCard_CSGang, chair) == 7);
static_assert(offsetof(CMD_S_OperateNotify, actionMask) == 2 && offsetof(CMD_S_OperateNotify, actionCard) == 6);
static_assert(offsetof(CMD_S_OperateResult, operateCode) == 4 && offsetof(CMD_S_OperateResult, operateCard) == 8);
static_assert(offsetof(CMD_S_Trustee, chair) == 1);
static_assert(offsetof(CMD_S_ChiHu, huCard) == 4);
static_assert(offsetof(CMD_S_XiaoHu, xiaoHuRight) == 2 && offsetof(CMD_S_XiaoHu, cardCount) == 6);
static_assert(offsetof(CMD_S_XiaoHu, cards) == 7);
static_assert(offsetof(CMD_S_GameEnd, provideChair) == 60);
static_assert(offsetof(CMD_S_GameEnd, huRightA) == 68);
static_assert(offsetof(CMD_S_GameEnd, huRightB) == 84);
static_assert(offsetof(CMD_S_GameEnd, huRightC) == 100);
static_assert(offsetof(CMD_S_GameEnd, scoreAdjust) == 116);
static_assert(offsetof(CMD_S_GameEnd, totalScore) == 148);
static_assert(offsetof(CMD_S_GameEnd, gangScore) == 204);
static_assert(offsetof(CMD_S_GameEnd, weaveCount) == 274);
static_assert(offsetof(CMD_S_GameEnd, weaves) == 278);
static_assert(offsetof(CMD_S_GameEnd, birdCards) == 406);
static_assert(offsetof(CMD_S_GameEnd, birdHits) == 416);
static_assert(offsetof(CMD_S_GameEnd, birdCount) == 420);
static_assert(offsetof(CMD_S_GameEnd, birdHitTotal) == 421);
static_assert(offsetof(MasterLeftCard, checkCard) == 34);
static_assert(offsetof(OperateCardRequest, operateCode) == 1 && offsetof(OperateCardRequest, operateCard) == 5);
