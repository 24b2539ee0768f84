#pragma once
// Cards, action bits and the records the card logic works on.
//
// A card is one byte: colour in the high nibble (0-2 suits, 3 honours), value in the low
// nibble (1-9 in a suit, 1-7 in honours); 0 means no card. A card index is colour * 9 +
// value - 1 (0-33); 34 means no index. A count vector is 34 bytes, entry i = copies of index i.

#include <cstdint>
#include <vector>

namespace KQMJ {

constexpr uint8_t MAX_INDEX = 34;      // card indices; also "no index / no magic card"
constexpr uint8_t MAX_COUNT = 14;      // cards of a playing hand
constexpr uint8_t MAX_WEAVE = 4;       // groups of a hand
constexpr uint8_t MAX_REPERTORY = 108; // the wall: the three suits four times over
constexpr uint8_t SUIT_INDEX_COUNT = 27;

constexpr uint8_t CARD_HONG_ZHONG = 0x35; // the red dragon, wild in the Hongzhong variant

// Action bits: the protocol, the action buttons and the weave kinds use the same values.
constexpr uint32_t ACT_NULL = 0x000;
constexpr uint32_t ACT_CHI_LEFT = 0x001;   // card, card+1, card+2
constexpr uint32_t ACT_CHI_CENTER = 0x002; // card-1, card, card+1
constexpr uint32_t ACT_CHI_RIGHT = 0x004;  // card-2, card-1, card
constexpr uint32_t ACT_PENG = 0x008;
constexpr uint32_t ACT_GANG = 0x010;
constexpr uint32_t ACT_XIAO_HU = 0x020;
constexpr uint32_t ACT_HU = 0x040;
constexpr uint32_t ACT_HU_ALT = 0x080;
constexpr uint32_t ACT_BU = 0x100;
constexpr uint32_t ACT_CS_GANG = 0x200;
constexpr uint32_t ACT_CHI_ANY = ACT_CHI_LEFT | ACT_CHI_CENTER | ACT_CHI_RIGHT;

#pragma pack(push, 1)
// A group laid down in front of a player; same layout as the wire record CMD_WeaveItem.
struct tagWeaveItem {
    uint32_t weaveKind;    // one action bit: chi, peng, gang, bu or CS gang
    uint8_t centerCard;    // the card the group is built on
    uint8_t isPublic;      // 1 = exposed, 0 = concealed
    uint16_t provideChair; // chair that supplied the card
};
#pragma pack(pop)
static_assert(sizeof(tagWeaveItem) == 8);

// One way of splitting a hand into four groups and a pair.
struct tagAnalyseItem {
    uint8_t eyeCard;              // card of the pair
    bool magicEye;                // the pair uses a magic card
    uint32_t weaveKinds[4];       // given weaves first, then the groups found
    uint8_t centerCards[4];       // centre card of each group
    uint8_t weaveCards[4][4];     // cards of each group (3 for chi/peng, 4 for a given gang)
    uint8_t magicStandIns[34];    // 1 at each index a magic card stands for, the pair included
};
using AnalyseItemList = std::vector<tagAnalyseItem>;

// A candidate group of the hand split.
struct KindEntry {
    uint32_t kind;         // ACT_PENG, or ACT_CHI_LEFT for a run starting at centerCard
    uint8_t centerCard;    // card of the lowest index of the group
    uint8_t cardIndex[3];  // the indices the group consists of
    uint8_t validIndex[3]; // the index taken from the hand per slot: its own or the magic index
};

// Cards on which a hand may declare a gang.
struct tagGangCardResult {
    uint8_t cardCount;
    uint8_t cards[4];
};

} // namespace KQMJ

#pragma pack(push, 1)
// Wire form of a group (also inside CMD_S_StatusPlay and CMD_S_GameEnd).
struct CMD_WeaveItem {
    uint32_t weaveKind;
    uint8_t centerCard;
    uint8_t isPublic;
    uint16_t provideChair;
};
#pragma pack(pop)
static_assert(sizeof(CMD_WeaveItem) == 8);
