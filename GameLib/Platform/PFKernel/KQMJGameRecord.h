#pragma once
// The replay of one hand: the four players with their dealt hands and every step of the hand.
// It travels nested in a hand of the game records (tagPrivateRandRecordChild::replay); the game
// server writes it and the table replays it. Stream order: player count, the players, step
// count, the steps, value1, value2.

#include "GameLib/Platform/PFDefine/datastream.h"

#include <cstdint>
#include <string>
#include <vector>

// stepKind values.
inline constexpr std::uint8_t KQMJ_RECORD_OPERATE = 1;
inline constexpr std::uint8_t KQMJ_RECORD_DRAW = 2;
inline constexpr std::uint8_t KQMJ_RECORD_DISCARD = 3;
inline constexpr std::uint8_t KQMJ_RECORD_HU = 4;

#pragma pack(push, 1)
// One step.
struct KQMJGameRecordOperateResult {
    std::uint8_t stepKind { 0 };     // KQMJ_RECORD_*
    std::uint16_t chairA { 0 };      // the acting chair
    std::uint16_t chairB { 0 };      // provider of the card; = chairA when self-drawn
    std::uint32_t operateCode { 0 }; // operation: one action bit
    std::uint8_t card { 0 };         // 0 = none (a draw seen by others)

    void StreamValue(datastream& stream, bool write);
};
#pragma pack(pop)
static_assert(sizeof(KQMJGameRecordOperateResult) == 10);

struct KQMJGameRecordPlayer {
    unsigned int userID { 0 };
    std::string headText;                // carried, not used by the replay
    std::string nickName;                // GBK
    std::vector<unsigned char> cards;    // the dealt hand; the first 13 are used

    void StreamValue(datastream& stream, bool write);
};

struct KQMJGameRecord {
    unsigned int value1 { 0 };
    unsigned int value2 { 0 };
    std::vector<KQMJGameRecordPlayer> players;
    std::vector<KQMJGameRecordOperateResult> steps;

    void StreamValue(datastream& stream, bool write);
};
