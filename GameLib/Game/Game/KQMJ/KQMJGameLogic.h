#pragma once
// The mahjong rule engine: card encoding, count vectors, removal and sorting, chi/peng/gang
// tests, the hand split, hand-type tests and the two waiting-hand searches (Changsha, Hongzhong).
//
// A pure function library over byte arrays; the only state is the magic (wild) card index.
// Bad arguments are the caller's bug: each operation writes one internal-check line and returns
// its empty result (false, 0, no cards, the hand unchanged). No operation reads or writes outside
// the 34-entry count vector or the 14-card array it is given.
//
// Sections: CChiHuRight | CGameLogic (cards, count vectors, removal, sorting, estimates, split,
// hand types, waiting searches, shuffle).

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Game/KQMJ/KQMJCardDefine.h"

#include <cstdint>
#include <random>
#include <vector>

namespace KQMJ {

// The winning-hand rights of one hand: one 32-bit word. Bits 0-27 are rights; bits 28-31 of a
// right value name its word, and only word 0 exists, so a valid right has them clear.
class CChiHuRight {
public:
    CChiHuRight();

    static bool IsValidRight(uint32_t dwRight);

    CChiHuRight& operator=(uint32_t dwRight);
    CChiHuRight& operator&=(uint32_t dwRight);
    CChiHuRight& operator|=(uint32_t dwRight);
    CChiHuRight operator&(uint32_t dwRight);
    CChiHuRight operator&(uint32_t dwRight) const;
    CChiHuRight operator|(uint32_t dwRight);
    CChiHuRight operator|(uint32_t dwRight) const;

    bool IsEmpty() const;
    void SetEmpty();
    // Copies the word out; 1 when cbMaxCount >= 1, else 0.
    uint8_t GetRightData(uint32_t dwRight[], uint8_t cbMaxCount) const;
    // Takes at most one word; false (and no change) for more.
    bool SetRightData(const uint32_t dwRight[], uint8_t cbRightCount);

private:
    static constexpr uint8_t kRightWords = 1;
    static constexpr uint32_t kRightBits = 0x0FFFFFFF;

    uint32_t m_dwRight[kRightWords];

    static bool m_bInit;
    static uint32_t m_dwRightMask[kRightWords];
};

class CGameLogic : public FvSingleton<CGameLogic> {
public:
    CGameLogic();
    virtual ~CGameLogic();

    // The full wall: 1-9 of each suit, four times over. No honours.
    static const uint8_t m_cbCardDataArray[MAX_REPERTORY];

    // --- magic card ---
    // MAX_INDEX (34) means no magic card.
    void SetMagicIndex(uint8_t cbMagicIndex);
    uint8_t GetMagicIndex() const { return m_cbMagicIndex; }
    bool IsMagicCard(uint8_t cbCardData) const;

    // --- cards and indices ---
    bool IsValidCard(uint8_t cbCardData) const;
    uint8_t GetCardColor(uint8_t cbCardData) const; // colour + 1 (1-4)
    uint8_t GetCardValue(uint8_t cbCardData) const; // low nibble
    // MAX_INDEX for an invalid card: check before indexing with it.
    uint8_t SwitchToCardIndex(uint8_t cbCardData) const;
    // 0 (no card) for an index of 34 or above.
    uint8_t SwitchToCardData(uint8_t cbCardIndex) const;
    // Clears the vector and counts the cards; 0 and a cleared vector if any card is invalid.
    uint8_t SwitchToCardIndex(const uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbCardIndex[MAX_INDEX]) const;
    // Magic cards first, then ascending indices; 0 and nothing written for more than 14 cards.
    uint8_t SwitchToCardData(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCardData[MAX_COUNT]) const;
    uint8_t GetCardCount(const uint8_t cbCardIndex[MAX_INDEX]) const;

    // --- removal and sorting ---
    bool RemoveCard(uint8_t cbCardIndex[MAX_INDEX], uint8_t cbRemoveCard) const;
    bool RemoveCard(uint8_t cbCardIndex[MAX_INDEX], const uint8_t cbRemoveCard[], uint8_t cbRemoveCount) const;
    // Removes the cards from a card array of at most 14 and packs the rest to the front (the
    // freed tail becomes 0); all or nothing.
    bool RemoveValueCard(uint8_t cbCardData[], uint8_t cbCardCount, const uint8_t cbRemoveCard[], uint8_t cbRemoveCount) const;
    void RemoveValueCardOne(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbRemoveCard) const;
    void RemoveValueCardAll(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbRemoveCard) const;
    // Ascending, honours before the suits; false for 0 or more than 14 cards.
    bool SortCardList(uint8_t cbCardData[], uint8_t cbCardCount) const;
    // Cards of a group of the given kind (the kind is read as one byte); returns their number.
    uint8_t GetWeaveCard(uint32_t cbWeaveKind, uint8_t cbCenterCard, uint8_t cbCardBuffer[4]) const;

    // --- actions on a card ---
    uint8_t GetUserActionRank(uint32_t cbUserAction) const;
    uint8_t GetChiHuActionRank(const CChiHuRight& chiHuRight) const;
    uint32_t EstimateEatCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const;
    uint32_t EstimatePengCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const;
    uint32_t EstimateGangCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const;
    // Concealed gangs (four held) and added gangs (one held on a peng); at most four cards.
    uint32_t AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                             tagGangCardResult& GangCardResult) const;
    uint32_t AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const CMD_WeaveItem WeaveItem[], uint8_t cbWeaveCount,
                             tagGangCardResult& GangCardResult) const;

    // --- the hand split ---
    // Appends every split of the hand (with the given weaves, four groups in all) into groups
    // and a pair, in the order the combination search meets them. True when the list is not empty.
    bool AnalyseCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                     AnalyseItemList& AnalyseItemArray) const;

    // --- hand types ---
    bool IsPengPeng(const tagAnalyseItem& AnalyseItem) const;
    bool IsQingYiSe(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbItemCount,
                    uint8_t cbCurrentCard) const;
    bool IsQiXiaoDui(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                     uint8_t cbCurrentCard) const;
    bool IsDanDiao(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const;
    bool IsDaiYao(const tagAnalyseItem& AnalyseItem) const;
    bool IsJiangDui(const tagAnalyseItem& AnalyseItem) const;
    bool IsHuaZhu(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;

    // --- waiting searches ---
    // Changsha: some suit card completes the hand (pair of 2/5/8, all pengs, one colour, seven
    // pairs, or a single wait on four weaves).
    bool isTingCardCS(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;
    // Changsha: still waiting after the gang the hand can make (added gang first, else concealed).
    bool isGangTingCS(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;
    // Hongzhong: the cards that complete the hand, suits ascending, then 0x35 if any. Leaves the
    // magic index at the red dragon.
    void getTingCardHZ(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                       std::vector<uint8_t>& cbTingCards);

    // --- shuffle ---
    // Deals cbMaxCount cards (at most 108) of the wall in random order.
    void RandCardData(uint8_t cbCardData[], uint8_t cbMaxCount);

private:
    uint8_t m_cbMagicIndex { MAX_INDEX };
    std::mt19937 m_random;
};

} // namespace KQMJ
