/*
 * Converts card bytes to count vectors and back, takes cards out of hands, sorts them, works out
 * which claims a card allows and deals a shuffled wall. A hand has two forms: an array of card
 * bytes and a vector of MAX_INDEX counts, with the SwitchTo functions crossing between them. The
 * estimates and the gang search read the vector, while sorting and RemoveValueCard edit the array.
 * The magic index is shared state that changes card order, estimates and the concealed gang
 * search, so set it before calling them. Card bytes pass valid_card before index_of turns them
 * into a position.
 */
#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include "GameLib/Game/Game/KQMJ/KQMJCards_internal.h"

#include <algorithm>
#include <cstring>

// Sections: cards and indices | removal and sorting | estimates and the gang search | shuffle.
// The hand split, the hand types and the waiting searches are in KQMJHandAnalysis.cpp.

namespace KQMJ {

// ---------------------------------------------------------------------------------------------
// Cards and indices

// clang-format off
const uint8_t CGameLogic::m_cbCardDataArray[MAX_REPERTORY] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
};
// clang-format on

CGameLogic::CGameLogic()
    : m_random(std::random_device {}())
{
}

CGameLogic::~CGameLogic() = default;

// MAX_INDEX itself is accepted and switches the magic card off, which is why the test is > and not
// >=. A rejected index leaves the previous setting in force.
void CGameLogic::SetMagicIndex(uint8_t cbMagicIndex)
{
    if (cbMagicIndex > MAX_INDEX) {
        FV_ASSERT_FAILED("SetMagicIndex: index out of range");
        return;
    }
    m_cbMagicIndex = cbMagicIndex;
}

bool CGameLogic::IsMagicCard(uint8_t cbCardData) const
{
    // With no magic card set, or for a byte that is not a card, the answer is false. The validity
    // test has to come before index_of, whose result is used as a position.
    if (m_cbMagicIndex == MAX_INDEX || !detail::valid_card(cbCardData))
        return false;
    return detail::index_of(cbCardData) == m_cbMagicIndex;
}

bool CGameLogic::IsValidCard(uint8_t cbCardData) const
{
    return detail::valid_card(cbCardData);
}

// The high nibble plus one, with no validity check: 0x15 gives 2 and 0x35 gives 4. A caller that
// may hold a bad byte has to test it with IsValidCard first.
uint8_t CGameLogic::GetCardColor(uint8_t cbCardData) const
{
    return static_cast<uint8_t>((cbCardData >> 4) + 1);
}

uint8_t CGameLogic::GetCardValue(uint8_t cbCardData) const
{
    return cbCardData & 0x0F;
}

// The failure value MAX_INDEX is one past the end of a count vector, and it is also the value that
// means no magic card, so test for it before using or storing the result.
uint8_t CGameLogic::SwitchToCardIndex(uint8_t cbCardData) const
{
    if (!detail::valid_card(cbCardData)) {
        FV_ASSERT_FAILED("SwitchToCardIndex: invalid card");
        return MAX_INDEX;
    }
    return detail::index_of(cbCardData);
}

uint8_t CGameLogic::SwitchToCardData(uint8_t cbCardIndex) const
{
    if (cbCardIndex >= MAX_INDEX) {
        FV_ASSERT_FAILED("SwitchToCardData: index out of range");
        return 0;
    }
    return detail::card_of_index(cbCardIndex);
}

// Counts an array of cards into a vector. The return value is the number of cards counted, so 0
// stands for an empty hand as well as for a failure.
uint8_t CGameLogic::SwitchToCardIndex(
    const uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbCardIndex[MAX_INDEX]) const
{
    if (!cbCardIndex)
        return 0;
    // Cleared before the data pointer is tested, so a null array with a nonzero count still leaves
    // a defined, empty vector.
    std::memset(cbCardIndex, 0, MAX_INDEX);
    if (cbCardCount > 0 && !cbCardData)
        return 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        if (!detail::valid_card(cbCardData[i])) {
            FV_ASSERT_FAILED("SwitchToCardIndex: invalid card");
            // Cards before the bad one are already counted. Clearing again keeps a partial hand
            // from being taken for a real one.
            std::memset(cbCardIndex, 0, MAX_INDEX);
            return 0;
        }
        cbCardIndex[detail::index_of(cbCardData[i])]++;
    }
    return cbCardCount;
}

// Expands a vector into card bytes and returns how many were written. Entries of the output past
// that number are left as they were.
uint8_t CGameLogic::SwitchToCardData(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCardData[MAX_COUNT]) const
{
    if (!cbCardIndex || !cbCardData)
        return 0;
    // The total is checked before the first write, because the output has room for MAX_COUNT cards
    // and the loops below have no bound of their own.
    if (detail::card_total(cbCardIndex) > MAX_COUNT) {
        FV_ASSERT_FAILED("SwitchToCardData: more than 14 cards");
        return 0;
    }
    uint8_t position = 0;
    // Without a magic card the index is MAX_INDEX, one past the vector, so it must not be used to
    // read a count.
    if (m_cbMagicIndex != MAX_INDEX) {
        for (uint8_t n = 0; n < cbCardIndex[m_cbMagicIndex]; ++n)
            cbCardData[position++] = detail::card_of_index(m_cbMagicIndex);
    }
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        // The magic cards were written at the front already; without this skip they would appear
        // twice.
        if (i == m_cbMagicIndex)
            continue;
        for (uint8_t n = 0; n < cbCardIndex[i]; ++n)
            cbCardData[position++] = detail::card_of_index(i);
    }
    return position;
}

uint8_t CGameLogic::GetCardCount(const uint8_t cbCardIndex[MAX_INDEX]) const
{
    if (!cbCardIndex)
        return 0;
    // The total is capped before it is narrowed to a byte: 256 would otherwise wrap to 0 and look
    // like an empty hand.
    return static_cast<uint8_t>(std::min(detail::card_total(cbCardIndex), 255u));
}

// ---------------------------------------------------------------------------------------------
// Removal and sorting

bool CGameLogic::RemoveCard(uint8_t cbCardIndex[MAX_INDEX], uint8_t cbRemoveCard) const
{
    if (!cbCardIndex || !detail::valid_card(cbRemoveCard)) {
        FV_ASSERT_FAILED("RemoveCard: invalid card");
        return false;
    }
    uint8_t index = detail::index_of(cbRemoveCard);
    // Testing for zero first keeps the unsigned count from wrapping to 255.
    if (cbCardIndex[index] == 0) {
        FV_ASSERT_FAILED("RemoveCard: card not in hand");
        return false;
    }
    cbCardIndex[index]--;
    return true;
}

// Removes several cards from a vector, all or nothing. Each one is taken off as it is checked, so
// a card listed twice needs two copies in the hand.
bool CGameLogic::RemoveCard(uint8_t cbCardIndex[MAX_INDEX], const uint8_t cbRemoveCard[], uint8_t cbRemoveCount) const
{
    if (!cbCardIndex || (cbRemoveCount > 0 && !cbRemoveCard))
        return false;
    for (uint8_t i = 0; i < cbRemoveCount; ++i) {
        uint8_t card = cbRemoveCard[i];
        if (!detail::valid_card(card) || cbCardIndex[detail::index_of(card)] == 0) {
            FV_ASSERT_FAILED("RemoveCard: card not in hand");
            // Puts back the cards removed before the failure. Entry i itself was not taken off, so
            // the loop stops short of it.
            for (uint8_t j = 0; j < i; ++j)
                cbCardIndex[detail::index_of(cbRemoveCard[j])]++;
            return false;
        }
        cbCardIndex[detail::index_of(card)]--;
    }
    return true;
}

bool CGameLogic::RemoveValueCard(
    uint8_t cbCardData[], uint8_t cbCardCount, const uint8_t cbRemoveCard[], uint8_t cbRemoveCount) const
{
    if (cbCardCount > MAX_COUNT || cbRemoveCount > cbCardCount || (cbCardCount > 0 && !cbCardData)
        || (cbRemoveCount > 0 && !cbRemoveCard)) {
        FV_ASSERT_FAILED("RemoveValueCard: bad counts");
        return false;
    }
    // The search works on a copy, so a card that is not found leaves the caller's array untouched.
    // The copy has MAX_COUNT slots, hence the limit on cbCardCount above.
    uint8_t temp[MAX_COUNT];
    std::memcpy(temp, cbCardData, cbCardCount);
    for (uint8_t i = 0; i < cbRemoveCount; ++i) {
        // A zero would match a slot freed a moment ago.
        bool found = false;
        for (uint8_t j = 0; j < cbCardCount && cbRemoveCard[i] != 0; ++j) {
            if (temp[j] == cbRemoveCard[i]) {
                temp[j] = 0;
                found = true;
                // One slot is freed per requested card. To remove a pair, the card has to be
                // listed twice.
                break;
            }
        }
        if (!found) {
            FV_ASSERT_FAILED("RemoveValueCard: card not found");
            return false;
        }
    }
    // Packs the remaining cards to the front in their old order. position can't pass i, so writing
    // into the array is harmless to slots still to be handled.
    uint8_t position = 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        if (temp[i] != 0)
            cbCardData[position++] = temp[i];
    }
    // The freed tail would otherwise still show the removed cards.
    for (uint8_t i = position; i < cbCardCount; ++i)
        cbCardData[i] = 0;
    return true;
}

void CGameLogic::RemoveValueCardOne(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbRemoveCard) const
{
    RemoveValueCard(cbCardData, cbCardCount, &cbRemoveCard, 1);
}

// Builds a removal list with one entry per matching slot and hands it to RemoveValueCard, which
// takes one card per entry. If nothing matches, the array is left alone and no check line is
// written.
void CGameLogic::RemoveValueCardAll(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbRemoveCard) const
{
    if (cbCardCount > MAX_COUNT || (cbCardCount > 0 && !cbCardData)) {
        FV_ASSERT_FAILED("RemoveValueCardAll: bad counts");
        return;
    }
    uint8_t remove[MAX_COUNT];
    uint8_t count = 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        if (cbCardData[i] == cbRemoveCard)
            remove[count++] = cbRemoveCard;
    }
    if (count > 0)
        RemoveValueCard(cbCardData, cbCardCount, remove, count);
}

// Bubble sort in place. The key turns 0x31 into -15 and 0x35 into -11, while suit cards keep their
// own value, so 0x35, 0x02, 0x11 is already in order.
bool CGameLogic::SortCardList(uint8_t cbCardData[], uint8_t cbCardCount) const
{
    if (cbCardCount == 0 || cbCardCount > MAX_COUNT || !cbCardData)
        return false;
    // Honours get negative keys so they come first.
    auto key = [](uint8_t card) { return card > 0x30 ? static_cast<int>(card) - 0x40 : static_cast<int>(card); };
    bool sorted = false;
    uint8_t last = static_cast<uint8_t>(cbCardCount - 1);
    while (!sorted) {
        sorted = true;
        for (uint8_t i = 0; i < last; ++i) {
            if (key(cbCardData[i]) > key(cbCardData[i + 1])) {
                std::swap(cbCardData[i], cbCardData[i + 1]);
                sorted = false;
            }
        }
        // After a pass the largest key sits at last, so the next pass can stop one earlier. The
        // test keeps the unsigned value from wrapping below 0.
        if (last > 0)
            --last;
    }
    return true;
}

// Writes the centre card first, then the others of the group. For a run the kind tells where the
// centre sits: with 0x05, left gives 05 06 07, centre gives 05 04 06 and right gives 05 04 03. The
// centre is not validated, so the caller must pass one whose run stays inside its suit.
uint8_t CGameLogic::GetWeaveCard(uint32_t cbWeaveKind, uint8_t cbCenterCard, uint8_t cbCardBuffer[4]) const
{
    if (!cbCardBuffer)
        return 0;
    auto c = [cbCenterCard](int delta) { return static_cast<uint8_t>(cbCenterCard + delta); };
    switch (static_cast<uint8_t>(cbWeaveKind)) {
    case ACT_CHI_LEFT:
        cbCardBuffer[0] = c(0);
        cbCardBuffer[1] = c(1);
        cbCardBuffer[2] = c(2);
        return 3;
    case ACT_CHI_CENTER:
        cbCardBuffer[0] = c(0);
        cbCardBuffer[1] = c(-1);
        cbCardBuffer[2] = c(1);
        return 3;
    case ACT_CHI_RIGHT:
        cbCardBuffer[0] = c(0);
        cbCardBuffer[1] = c(-1);
        cbCardBuffer[2] = c(-2);
        return 3;
    case ACT_PENG:
        cbCardBuffer[0] = cbCardBuffer[1] = cbCardBuffer[2] = cbCenterCard;
        return 3;
    case ACT_GANG:
        cbCardBuffer[0] = cbCardBuffer[1] = cbCardBuffer[2] = cbCardBuffer[3] = cbCenterCard;
        return 4;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Estimates

uint8_t CGameLogic::GetUserActionRank(uint32_t cbUserAction) const
{
    // Tested from the highest rank down, so a mask with several actions gets the rank of its
    // strongest one: peng together with chi gives 2.
    if (cbUserAction & ACT_HU)
        return 4;
    if (cbUserAction & ACT_GANG)
        return 3;
    if (cbUserAction & ACT_PENG)
        return 2;
    if (cbUserAction & ACT_CHI_ANY)
        return 1;
    return 0;
}

uint8_t CGameLogic::GetChiHuActionRank(const CChiHuRight&) const
{
    return 0;
}

// Tells which runs the hand can form with someone's card, as a mask that may hold several chi
// bits. cbCurrentCard must not be counted in the vector; the hand supplies the other two cards.
uint32_t CGameLogic::EstimateEatCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !detail::valid_card(cbCurrentCard)) {
        FV_ASSERT_FAILED("EstimateEatCard: invalid card");
        return ACT_NULL;
    }
    if (cbCurrentCard >= 0x31 || IsMagicCard(cbCurrentCard))
        return ACT_NULL;
    const int i = detail::index_of(cbCurrentCard);
    // Position inside the suit, 0 for a 1 up to 8 for a 9.
    const int v = i % 9;
    static constexpr uint32_t kMasks[3] = { ACT_CHI_LEFT, ACT_CHI_CENTER, ACT_CHI_RIGHT };
    uint32_t result = ACT_NULL;
    for (int k = 0; k < 3; ++k) {
        // k is the place of the card within the run, so the run starts at v - k. It must not begin
        // in the suit below or pass the 9: for an 8, v is 7, so k = 0 is refused while k = 1
        // (7-8-9) and k = 2 (6-7-8) are tried.
        if (v < k || v - k >= 7)
            continue;
        const int s = i - k;
        // A run that covers the magic index is refused, even if the hand holds that card: wild
        // cards can't serve as ordinary ones in a chi.
        if (m_cbMagicIndex != MAX_INDEX && m_cbMagicIndex >= s && m_cbMagicIndex <= s + 2)
            continue;
        bool held = true;
        for (int j = s; j <= s + 2; ++j) {
            if (j != i && cbCardIndex[j] == 0)
                held = false;
        }
        if (held)
            result |= kMasks[k];
    }
    return result;
}

uint32_t CGameLogic::EstimatePengCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !detail::valid_card(cbCurrentCard)) {
        FV_ASSERT_FAILED("EstimatePengCard: invalid card");
        return ACT_NULL;
    }
    if (IsMagicCard(cbCurrentCard))
        return ACT_NULL;
    // The vector holds the hand without the claimed card, so two copies are enough. Three also
    // qualify, and the same card may then be offered as a gang by EstimateGangCard.
    return cbCardIndex[detail::index_of(cbCurrentCard)] >= 2 ? ACT_PENG : ACT_NULL;
}

uint32_t CGameLogic::EstimateGangCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !detail::valid_card(cbCurrentCard)) {
        FV_ASSERT_FAILED("EstimateGangCard: invalid card");
        return ACT_NULL;
    }
    if (IsMagicCard(cbCurrentCard))
        return ACT_NULL;
    // Three in hand plus the claimed card make the four. A hand that already holds all four is the
    // business of AnalyseGangCard.
    return cbCardIndex[detail::index_of(cbCurrentCard)] == 3 ? ACT_GANG : ACT_NULL;
}

namespace {

// Both weave records share the fields the gang search reads.
template <typename Weave>
uint32_t analyse_gang(const uint8_t counts[MAX_INDEX], const Weave weaves[], uint8_t weave_count, uint8_t magic,
    tagGangCardResult& result)
{
    // The result is reset before the arguments are checked, so a caller that ignores the return
    // value still sees no cards after a failure.
    result = tagGangCardResult {};
    if (!counts || weave_count > MAX_WEAVE || (weave_count > 0 && !weaves)) {
        FV_ASSERT_FAILED("AnalyseGangCard: bad arguments");
        return ACT_NULL;
    }
    uint32_t mask = ACT_NULL;
    // Concealed gangs go in first, in index order, and both loops stop at four entries. The vector
    // must already include the drawn card, since a full four is looked for.
    for (uint8_t i = 0; i < MAX_INDEX && result.cardCount < 4; ++i) {
        if (i != magic && counts[i] == 4) {
            result.cards[result.cardCount++] = detail::card_of_index(i);
            mask = ACT_GANG;
        }
    }
    for (uint8_t i = 0; i < weave_count && result.cardCount < 4; ++i) {
        uint8_t center = weaves[i].centerCard;
        // An added gang needs an existing peng and its fourth card in hand. The centre is
        // validated before index_of because it comes from the weave record.
        if (weaves[i].weaveKind == ACT_PENG && detail::valid_card(center) && counts[detail::index_of(center)] == 1) {
            result.cards[result.cardCount++] = center;
            mask = ACT_GANG;
        }
    }
    return mask;
}

} // namespace

uint32_t CGameLogic::AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
    uint8_t cbWeaveCount, tagGangCardResult& GangCardResult) const
{
    return analyse_gang(cbCardIndex, WeaveItem, cbWeaveCount, m_cbMagicIndex, GangCardResult);
}

uint32_t CGameLogic::AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const CMD_WeaveItem WeaveItem[],
    uint8_t cbWeaveCount, tagGangCardResult& GangCardResult) const
{
    return analyse_gang(cbCardIndex, WeaveItem, cbWeaveCount, m_cbMagicIndex, GangCardResult);
}

// ---------------------------------------------------------------------------------------------
// Shuffle

void CGameLogic::RandCardData(uint8_t cbCardData[], uint8_t cbMaxCount)
{
    if (!cbCardData || cbMaxCount > MAX_REPERTORY) {
        FV_ASSERT_FAILED("RandCardData: more cards than the wall");
        return;
    }
    uint8_t wall[MAX_REPERTORY];
    std::memcpy(wall, m_cbCardDataArray, sizeof wall);
    // Each turn picks one of the left remaining slots, then moves the last remaining card into the
    // gap so that no slot is dealt twice. With 108 cards the first pick is from slots 0 to 107,
    // wall[107] fills the gap, and the next pick is from 0 to 106.
    for (uint8_t i = 0; i < cbMaxCount; ++i) {
        uint8_t left = static_cast<uint8_t>(cbMaxCount - i);
        uint8_t p = static_cast<uint8_t>(m_random() % left);
        cbCardData[i] = wall[p];
        wall[p] = wall[left - 1];
    }
}

} // namespace KQMJ
