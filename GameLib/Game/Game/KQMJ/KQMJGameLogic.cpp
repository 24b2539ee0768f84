#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include "GameLib/Game/Game/KQMJ/KQMJHandSplit_internal.h"

#include <algorithm>
#include <cstring>

// Sections: CChiHuRight | cards and indices | removal and sorting | estimates | hand split |
// hand types | waiting searches | shuffle

namespace KQMJ {

// ---------------------------------------------------------------------------------------------
// CChiHuRight

bool CChiHuRight::m_bInit = false;
uint32_t CChiHuRight::m_dwRightMask[CChiHuRight::kRightWords];

CChiHuRight::CChiHuRight()
{
    m_dwRight[0] = 0;
    if (!m_bInit) {
        m_bInit = true;
        for (uint8_t i = 0; i < kRightWords; ++i)
            m_dwRightMask[i] = static_cast<uint32_t>(i) << 28;
    }
}

bool CChiHuRight::IsValidRight(uint32_t dwRight)
{
    uint32_t head = dwRight & 0xF0000000;
    for (uint8_t i = 0; i < kRightWords; ++i) {
        if (m_dwRightMask[i] == head)
            return true;
    }
    return false;
}

CChiHuRight& CChiHuRight::operator=(uint32_t dwRight)
{
    if (!IsValidRight(dwRight)) {
        if (!IsValidRight(~dwRight))
            return *this;
        dwRight = ~dwRight;
    }
    m_dwRight[0] = dwRight & kRightBits;
    return *this;
}

CChiHuRight& CChiHuRight::operator&=(uint32_t dwRight)
{
    // A complement of a right clears that right; its low bits are exactly the bits to keep.
    if (!IsValidRight(dwRight) && !IsValidRight(~dwRight))
        return *this;
    m_dwRight[0] &= dwRight & kRightBits;
    return *this;
}

CChiHuRight& CChiHuRight::operator|=(uint32_t dwRight)
{
    if (!IsValidRight(dwRight))
        return *this;
    m_dwRight[0] |= dwRight & kRightBits;
    return *this;
}

CChiHuRight CChiHuRight::operator&(uint32_t dwRight)
{
    CChiHuRight copy = *this;
    copy &= dwRight;
    return copy;
}

CChiHuRight CChiHuRight::operator&(uint32_t dwRight) const
{
    CChiHuRight copy = *this;
    copy &= dwRight;
    return copy;
}

CChiHuRight CChiHuRight::operator|(uint32_t dwRight)
{
    CChiHuRight copy = *this;
    copy |= dwRight;
    return copy;
}

CChiHuRight CChiHuRight::operator|(uint32_t dwRight) const
{
    CChiHuRight copy = *this;
    copy |= dwRight;
    return copy;
}

bool CChiHuRight::IsEmpty() const
{
    return m_dwRight[0] == 0;
}

void CChiHuRight::SetEmpty()
{
    m_dwRight[0] = 0;
}

uint8_t CChiHuRight::GetRightData(uint32_t dwRight[], uint8_t cbMaxCount) const
{
    if (cbMaxCount < kRightWords || !dwRight)
        return 0;
    dwRight[0] = m_dwRight[0];
    return kRightWords;
}

bool CChiHuRight::SetRightData(const uint32_t dwRight[], uint8_t cbRightCount)
{
    if (cbRightCount > kRightWords || (cbRightCount > 0 && !dwRight))
        return false;
    m_dwRight[0] = 0;
    if (cbRightCount > 0)
        m_dwRight[0] = dwRight[0];
    return true;
}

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

namespace {

bool valid_card(uint8_t card)
{
    uint8_t colour = card >> 4;
    uint8_t value = card & 0x0F;
    return (value >= 1 && value <= 9 && colour <= 2) || (value >= 1 && value <= 7 && colour == 3);
}

// Only for cards already known to be valid.
uint8_t index_of(uint8_t card)
{
    return static_cast<uint8_t>((card >> 4) * 9 + (card & 0x0F) - 1);
}

// The sum of a count vector without the byte wrap: an overfull vector must not pass as small.
unsigned card_total(const uint8_t counts[MAX_INDEX])
{
    unsigned total = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        total += counts[i];
    return total;
}

bool value_is_258(uint8_t card)
{
    uint8_t value = card & 0x0F;
    return value == 2 || value == 5 || value == 8;
}

bool value_is_19(uint8_t card)
{
    uint8_t value = card & 0x0F;
    return value == 1 || value == 9;
}

} // namespace

CGameLogic::CGameLogic()
    : m_random(std::random_device {}())
{
}

CGameLogic::~CGameLogic() = default;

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
    if (m_cbMagicIndex == MAX_INDEX || !valid_card(cbCardData))
        return false;
    return index_of(cbCardData) == m_cbMagicIndex;
}

bool CGameLogic::IsValidCard(uint8_t cbCardData) const
{
    return valid_card(cbCardData);
}

uint8_t CGameLogic::GetCardColor(uint8_t cbCardData) const
{
    return static_cast<uint8_t>((cbCardData >> 4) + 1);
}

uint8_t CGameLogic::GetCardValue(uint8_t cbCardData) const
{
    return cbCardData & 0x0F;
}

uint8_t CGameLogic::SwitchToCardIndex(uint8_t cbCardData) const
{
    if (!valid_card(cbCardData)) {
        FV_ASSERT_FAILED("SwitchToCardIndex: invalid card");
        return MAX_INDEX;
    }
    return index_of(cbCardData);
}

uint8_t CGameLogic::SwitchToCardData(uint8_t cbCardIndex) const
{
    if (cbCardIndex >= MAX_INDEX) {
        FV_ASSERT_FAILED("SwitchToCardData: index out of range");
        return 0;
    }
    return detail::card_of_index(cbCardIndex);
}

uint8_t CGameLogic::SwitchToCardIndex(const uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbCardIndex[MAX_INDEX]) const
{
    if (!cbCardIndex)
        return 0;
    std::memset(cbCardIndex, 0, MAX_INDEX);
    if (cbCardCount > 0 && !cbCardData)
        return 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        if (!valid_card(cbCardData[i])) {
            FV_ASSERT_FAILED("SwitchToCardIndex: invalid card");
            std::memset(cbCardIndex, 0, MAX_INDEX);
            return 0;
        }
        cbCardIndex[index_of(cbCardData[i])]++;
    }
    return cbCardCount;
}

uint8_t CGameLogic::SwitchToCardData(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCardData[MAX_COUNT]) const
{
    if (!cbCardIndex || !cbCardData)
        return 0;
    if (card_total(cbCardIndex) > MAX_COUNT) {
        FV_ASSERT_FAILED("SwitchToCardData: more than 14 cards");
        return 0;
    }
    uint8_t position = 0;
    if (m_cbMagicIndex != MAX_INDEX) {
        for (uint8_t n = 0; n < cbCardIndex[m_cbMagicIndex]; ++n)
            cbCardData[position++] = detail::card_of_index(m_cbMagicIndex);
    }
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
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
    return static_cast<uint8_t>(std::min(card_total(cbCardIndex), 255u));
}

// ---------------------------------------------------------------------------------------------
// Removal and sorting

bool CGameLogic::RemoveCard(uint8_t cbCardIndex[MAX_INDEX], uint8_t cbRemoveCard) const
{
    if (!cbCardIndex || !valid_card(cbRemoveCard)) {
        FV_ASSERT_FAILED("RemoveCard: invalid card");
        return false;
    }
    uint8_t index = index_of(cbRemoveCard);
    if (cbCardIndex[index] == 0) {
        FV_ASSERT_FAILED("RemoveCard: card not in hand");
        return false;
    }
    cbCardIndex[index]--;
    return true;
}

bool CGameLogic::RemoveCard(uint8_t cbCardIndex[MAX_INDEX], const uint8_t cbRemoveCard[], uint8_t cbRemoveCount) const
{
    if (!cbCardIndex || (cbRemoveCount > 0 && !cbRemoveCard))
        return false;
    for (uint8_t i = 0; i < cbRemoveCount; ++i) {
        uint8_t card = cbRemoveCard[i];
        if (!valid_card(card) || cbCardIndex[index_of(card)] == 0) {
            FV_ASSERT_FAILED("RemoveCard: card not in hand");
            for (uint8_t j = 0; j < i; ++j)
                cbCardIndex[index_of(cbRemoveCard[j])]++;
            return false;
        }
        cbCardIndex[index_of(card)]--;
    }
    return true;
}

bool CGameLogic::RemoveValueCard(uint8_t cbCardData[], uint8_t cbCardCount, const uint8_t cbRemoveCard[],
                                 uint8_t cbRemoveCount) const
{
    if (cbCardCount > MAX_COUNT || cbRemoveCount > cbCardCount || (cbCardCount > 0 && !cbCardData)
        || (cbRemoveCount > 0 && !cbRemoveCard)) {
        FV_ASSERT_FAILED("RemoveValueCard: bad counts");
        return false;
    }
    uint8_t temp[MAX_COUNT];
    std::memcpy(temp, cbCardData, cbCardCount);
    for (uint8_t i = 0; i < cbRemoveCount; ++i) {
        // A zero would match a slot freed a moment ago.
        bool found = false;
        for (uint8_t j = 0; j < cbCardCount && cbRemoveCard[i] != 0; ++j) {
            if (temp[j] == cbRemoveCard[i]) {
                temp[j] = 0;
                found = true;
                break;
            }
        }
        if (!found) {
            FV_ASSERT_FAILED("RemoveValueCard: card not found");
            return false;
        }
    }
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
        if (last > 0)
            --last;
    }
    return true;
}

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

uint32_t CGameLogic::EstimateEatCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !valid_card(cbCurrentCard)) {
        FV_ASSERT_FAILED("EstimateEatCard: invalid card");
        return ACT_NULL;
    }
    if (cbCurrentCard >= 0x31 || IsMagicCard(cbCurrentCard))
        return ACT_NULL;
    const int i = index_of(cbCurrentCard);
    const int v = i % 9;
    static constexpr uint32_t kMasks[3] = { ACT_CHI_LEFT, ACT_CHI_CENTER, ACT_CHI_RIGHT };
    uint32_t result = ACT_NULL;
    for (int k = 0; k < 3; ++k) {
        if (v < k || v - k >= 7)
            continue;
        const int s = i - k;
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
    if (!cbCardIndex || !valid_card(cbCurrentCard)) {
        FV_ASSERT_FAILED("EstimatePengCard: invalid card");
        return ACT_NULL;
    }
    if (IsMagicCard(cbCurrentCard))
        return ACT_NULL;
    return cbCardIndex[index_of(cbCurrentCard)] >= 2 ? ACT_PENG : ACT_NULL;
}

uint32_t CGameLogic::EstimateGangCard(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !valid_card(cbCurrentCard)) {
        FV_ASSERT_FAILED("EstimateGangCard: invalid card");
        return ACT_NULL;
    }
    if (IsMagicCard(cbCurrentCard))
        return ACT_NULL;
    return cbCardIndex[index_of(cbCurrentCard)] == 3 ? ACT_GANG : ACT_NULL;
}

namespace {

// Both weave records share the fields the gang search reads.
template<typename Weave>
uint32_t analyse_gang(const uint8_t counts[MAX_INDEX], const Weave weaves[], uint8_t weave_count, uint8_t magic,
                      tagGangCardResult& result)
{
    result = tagGangCardResult {};
    if (!counts || weave_count > MAX_WEAVE || (weave_count > 0 && !weaves)) {
        FV_ASSERT_FAILED("AnalyseGangCard: bad arguments");
        return ACT_NULL;
    }
    uint32_t mask = ACT_NULL;
    for (uint8_t i = 0; i < MAX_INDEX && result.cardCount < 4; ++i) {
        if (i != magic && counts[i] == 4) {
            result.cards[result.cardCount++] = detail::card_of_index(i);
            mask = ACT_GANG;
        }
    }
    for (uint8_t i = 0; i < weave_count && result.cardCount < 4; ++i) {
        uint8_t center = weaves[i].centerCard;
        if (weaves[i].weaveKind == ACT_PENG && valid_card(center) && counts[index_of(center)] == 1) {
            result.cards[result.cardCount++] = center;
            mask = ACT_GANG;
        }
    }
    return mask;
}

} // namespace

uint32_t CGameLogic::AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                                     tagGangCardResult& GangCardResult) const
{
    return analyse_gang(cbCardIndex, WeaveItem, cbWeaveCount, m_cbMagicIndex, GangCardResult);
}

uint32_t CGameLogic::AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const CMD_WeaveItem WeaveItem[], uint8_t cbWeaveCount,
                                     tagGangCardResult& GangCardResult) const
{
    return analyse_gang(cbCardIndex, WeaveItem, cbWeaveCount, m_cbMagicIndex, GangCardResult);
}

// ---------------------------------------------------------------------------------------------
// Hand split

namespace {

enum class SplitCheck { Ok, BadArguments };

// The split's preconditions: 2..14 cards of the form 3k+2, k groups missing from four weaves.
SplitCheck check_split_input(const uint8_t counts[MAX_INDEX], const tagWeaveItem weaves[], uint8_t weave_count, uint8_t& less)
{
    if (!counts || weave_count > MAX_WEAVE || (weave_count > 0 && !weaves))
        return SplitCheck::BadArguments;
    unsigned n = card_total(counts);
    if (n < 2 || n > MAX_COUNT || (n - 2) % 3 != 0)
        return SplitCheck::BadArguments;
    less = static_cast<uint8_t>((n - 2) / 3);
    if (less + weave_count != MAX_WEAVE)
        return SplitCheck::BadArguments;
    for (uint8_t i = 0; i < weave_count; ++i) {
        if (!valid_card(weaves[i].centerCard))
            return SplitCheck::BadArguments;
    }
    return SplitCheck::Ok;
}

// Two cards on four weaves. The first index that is a pair by itself or with magic
// cards; two magic cards are the pair themselves.
detail::Pair find_lone_pair(const uint8_t counts[MAX_INDEX], uint8_t magic)
{
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        bool pair = counts[i] == 2 || (magic != MAX_INDEX && i != magic && counts[magic] + counts[i] == 2);
        if (!pair)
            continue;
        if (magic != MAX_INDEX && counts[magic] == 2)
            return detail::Pair { magic, true };
        return detail::Pair { i, counts[i] < 2 || i == magic };
    }
    return {};
}

// An item with the given weaves filled in; the rest zero.
tagAnalyseItem item_with_weaves(const CGameLogic& logic, const tagWeaveItem weaves[], uint8_t weave_count)
{
    tagAnalyseItem item {};
    for (uint8_t j = 0; j < weave_count; ++j) {
        item.weaveKinds[j] = weaves[j].weaveKind;
        item.centerCards[j] = weaves[j].centerCard;
        logic.GetWeaveCard(weaves[j].weaveKind, weaves[j].centerCard, item.weaveCards[j]);
    }
    return item;
}

void set_pair(tagAnalyseItem& item, detail::Pair pair)
{
    item.eyeCard = detail::card_of_index(pair.index);
    item.magicEye = pair.magic;
    if (pair.magic)
        item.magicStandIns[pair.index] = 1;
}

// Fills the found groups and the pair of a split into a copy of the base item.
void fill_split(tagAnalyseItem& item, const detail::SplitView& split, uint8_t weave_count, uint8_t magic)
{
    for (uint8_t l = 0; l < split.less; ++l) {
        const KindEntry& kind = *split.chosen[l];
        uint8_t slot = static_cast<uint8_t>(weave_count + l);
        item.weaveKinds[slot] = kind.kind;
        item.centerCards[slot] = kind.centerCard;
        for (int k = 0; k < 3; ++k) {
            uint8_t used = split.used[l][k];
            item.weaveCards[slot][k] = detail::card_of_index(used);
            if (used == magic)
                item.magicStandIns[kind.cardIndex[k]] = 1;
        }
    }
    set_pair(item, split.pair);
}

struct CollectItems {
    const tagAnalyseItem& base;
    uint8_t weave_count;
    uint8_t magic;
    AnalyseItemList& list;

    bool operator()(const detail::SplitView& split)
    {
        tagAnalyseItem& item = list.emplace_back(base);
        fill_split(item, split, weave_count, magic);
        return true;
    }
};

// Runs the split over a checked input and hands each split to the visitor; the pair-only case
// comes as one split without groups.
template<typename Visitor>
void visit_splits(const uint8_t counts[MAX_INDEX], uint8_t magic, uint8_t less, Visitor& visitor)
{
    if (less == 0) {
        detail::Pair pair = find_lone_pair(counts, magic);
        if (pair.index != MAX_INDEX)
            visitor(detail::SplitView { nullptr, nullptr, 0, pair });
        return;
    }
    detail::KindList kinds;
    detail::build_kind_list(counts, magic, kinds);
    detail::SplitSearch<Visitor>(counts, magic, kinds, less, visitor).run();
}

} // namespace

bool CGameLogic::AnalyseCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                             AnalyseItemList& AnalyseItemArray) const
{
    uint8_t less = 0;
    if (check_split_input(cbCardIndex, WeaveItem, cbWeaveCount, less) != SplitCheck::Ok) {
        FV_ASSERT_FAILED("AnalyseCard: bad card count or weaves");
        return false;
    }
    const tagAnalyseItem base = item_with_weaves(*this, WeaveItem, cbWeaveCount);
    CollectItems collect { base, cbWeaveCount, m_cbMagicIndex, AnalyseItemArray };
    visit_splits(cbCardIndex, m_cbMagicIndex, less, collect);
    return !AnalyseItemArray.empty();
}

// ---------------------------------------------------------------------------------------------
// Hand types

bool CGameLogic::IsPengPeng(const tagAnalyseItem& AnalyseItem) const
{
    for (uint32_t kind : AnalyseItem.weaveKinds) {
        if (kind & ACT_CHI_ANY)
            return false;
    }
    return true;
}

bool CGameLogic::IsQingYiSe(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbItemCount,
                            uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || cbItemCount > MAX_WEAVE || (cbItemCount > 0 && !WeaveItem))
        return false;
    int colour = -1;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (i == m_cbMagicIndex || cbCardIndex[i] == 0)
            continue;
        int c = i / 9;
        if (colour == -1)
            colour = c;
        else if (c != colour)
            return false;
    }
    if (colour == -1) {
        // Only magic cards in hand: the colour comes from the first weave.
        if (m_cbMagicIndex == MAX_INDEX || cbCardIndex[m_cbMagicIndex] == 0 || cbItemCount == 0)
            return false;
        colour = WeaveItem[0].centerCard >> 4;
    }
    if ((cbCurrentCard >> 4) != colour && !IsMagicCard(cbCurrentCard))
        return false;
    for (uint8_t i = 0; i < cbItemCount; ++i) {
        if ((WeaveItem[i].centerCard >> 4) != colour)
            return false;
    }
    return true;
}

bool CGameLogic::IsQiXiaoDui(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem[], uint8_t cbWeaveCount,
                             uint8_t cbCurrentCard) const
{
    if (cbWeaveCount != 0 || !cbCardIndex || !valid_card(cbCurrentCard))
        return false;
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    temp[index_of(cbCurrentCard)]++;
    unsigned odd = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (i != m_cbMagicIndex && (temp[i] == 1 || temp[i] == 3))
            ++odd;
    }
    if (m_cbMagicIndex == MAX_INDEX)
        return odd == 0;
    return odd <= temp[m_cbMagicIndex];
}

bool CGameLogic::IsDanDiao(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !valid_card(cbCurrentCard))
        return false;
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    temp[index_of(cbCurrentCard)]++;
    unsigned total = 0;
    bool pair = false;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (i == m_cbMagicIndex)
            continue;
        total += temp[i];
        if (temp[i] == 2)
            pair = true;
    }
    return total == 2 && pair;
}

bool CGameLogic::IsDaiYao(const tagAnalyseItem& AnalyseItem) const
{
    if (!value_is_19(AnalyseItem.eyeCard))
        return false;
    for (uint8_t i = 0; i < MAX_WEAVE; ++i) {
        if (AnalyseItem.weaveKinds[i] & ACT_CHI_ANY) {
            const uint8_t* cards = AnalyseItem.weaveCards[i];
            if (!value_is_19(cards[0]) && !value_is_19(cards[1]) && !value_is_19(cards[2]))
                return false;
        } else if (!value_is_19(AnalyseItem.centerCards[i])) {
            return false;
        }
    }
    return true;
}

bool CGameLogic::IsJiangDui(const tagAnalyseItem& AnalyseItem) const
{
    if (!IsPengPeng(AnalyseItem) || !value_is_258(AnalyseItem.eyeCard))
        return false;
    for (uint8_t center : AnalyseItem.centerCards) {
        if (!value_is_258(center))
            return false;
    }
    return true;
}

bool CGameLogic::IsHuaZhu(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const
{
    if (!cbCardIndex || cbWeaveCount > MAX_WEAVE || (cbWeaveCount > 0 && !WeaveItem))
        return false;
    bool colours[3] = {};
    for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i) {
        if (cbCardIndex[i] > 0)
            colours[i / 9] = true;
    }
    for (uint8_t i = 0; i < cbWeaveCount; ++i) {
        uint8_t colour = WeaveItem[i].centerCard >> 4;
        if (colour < 3)
            colours[colour] = true;
    }
    return colours[0] && colours[1] && colours[2];
}

// ---------------------------------------------------------------------------------------------
// Waiting searches

namespace {

// Changsha: a split of all pengs, or one whose pair has value 2, 5 or 8, makes the hand.
struct FindChangshaShape {
    uint8_t weave_chi; // chi bits among the given weaves
    bool found { false };

    bool operator()(const detail::SplitView& split)
    {
        uint32_t chi = weave_chi;
        for (uint8_t l = 0; l < split.less; ++l)
            chi |= split.chosen[l]->kind & ACT_CHI_ANY;
        if (chi == 0 || value_is_258(detail::card_of_index(split.pair.index))) {
            found = true;
            return false;
        }
        return true;
    }
};

// Hongzhong: every index a magic card stands for completes the hand; a pair of two red
// dragons completes it with any card.
struct CollectStandIns {
    uint8_t magic;
    bool marks[MAX_INDEX] {};
    unsigned suit_marks { 0 };
    bool any_card { false };

    void mark(uint8_t index)
    {
        if (!marks[index]) {
            marks[index] = true;
            if (index < SUIT_INDEX_COUNT)
                ++suit_marks;
        }
    }

    bool operator()(const detail::SplitView& split)
    {
        if (detail::card_of_index(split.pair.index) == CARD_HONG_ZHONG) {
            any_card = true;
            return false;
        }
        for (uint8_t l = 0; l < split.less; ++l) {
            for (int k = 0; k < 3; ++k) {
                if (split.used[l][k] == magic)
                    mark(split.chosen[l]->cardIndex[k]);
            }
        }
        if (split.pair.magic)
            mark(split.pair.index);
        // Further splits can only mark what is already marked.
        return suit_marks < SUIT_INDEX_COUNT;
    }
};

// IsQiXiaoDui for a weave-free hand plus one card of each index in turn: only the entry of
// the added card changes, so the odd entries are counted once.
class SevenPairs {
public:
    SevenPairs(const uint8_t counts[MAX_INDEX], uint8_t magic)
        : m_counts(counts)
        , m_magic(magic)
    {
        for (uint8_t i = 0; i < MAX_INDEX; ++i) {
            if (i != magic)
                m_odd += odd(counts[i]);
        }
    }

    bool with(uint8_t index) const
    {
        if (m_magic == MAX_INDEX)
            return m_odd - odd(m_counts[index]) + odd(m_counts[index] + 1) == 0;
        if (index == m_magic)
            return m_odd <= m_counts[m_magic] + 1u;
        return m_odd - odd(m_counts[index]) + odd(m_counts[index] + 1) <= m_counts[m_magic];
    }

private:
    static unsigned odd(unsigned count) { return count == 1 || count == 3; }

    const uint8_t* m_counts;
    uint8_t m_magic;
    unsigned m_odd { 0 };
};

// Colours (0-3) among the cards that are not magic.
unsigned colours_outside(const uint8_t counts[MAX_INDEX], uint8_t magic)
{
    bool seen[4] = {};
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (i != magic && counts[i] > 0)
            seen[i / 9] = true;
    }
    return unsigned { seen[0] } + seen[1] + seen[2] + seen[3];
}

} // namespace

bool CGameLogic::isTingCardCS(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const
{
    if (!cbCardIndex || cbWeaveCount > MAX_WEAVE || (cbWeaveCount > 0 && !WeaveItem)
        || *std::max_element(cbCardIndex, cbCardIndex + MAX_INDEX) > MAX_COUNT) {
        FV_ASSERT_FAILED("isTingCardCS: bad arguments");
        return false;
    }
    uint8_t weave_chi = 0;
    for (uint8_t i = 0; i < cbWeaveCount; ++i)
        weave_chi |= static_cast<uint8_t>(WeaveItem[i].weaveKind & ACT_CHI_ANY);

    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    const detail::PlainSplitFilter plain(cbCardIndex);
    const SevenPairs seven_pairs(cbCardIndex, m_cbMagicIndex);
    // Adding a card never removes a colour: two colours in hand rule one colour out for good.
    const bool one_colour_possible = colours_outside(cbCardIndex, m_cbMagicIndex) < 2;
    for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i) {
        const uint8_t card = detail::card_of_index(i);
        if (cbWeaveCount == 0 && seven_pairs.with(i))
            return true;
        if (cbWeaveCount == MAX_WEAVE && IsDanDiao(temp, card))
            return true;
        temp[i]++;
        // Any completing shape decides, so the cheap tests go before the split.
        bool waiting = one_colour_possible && IsQingYiSe(temp, WeaveItem, cbWeaveCount, card);
        const bool wild = m_cbMagicIndex != MAX_INDEX && temp[m_cbMagicIndex] > 0;
        uint8_t less = 0;
        if (!waiting && (wild || plain.may_split_with(i))
            && check_split_input(temp, WeaveItem, cbWeaveCount, less) == SplitCheck::Ok) {
            FindChangshaShape shape { weave_chi };
            visit_splits(temp, m_cbMagicIndex, less, shape);
            waiting = shape.found;
        }
        temp[i]--;
        if (waiting)
            return true;
    }
    return false;
}

bool CGameLogic::isGangTingCS(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const
{
    if (!cbCardIndex || cbWeaveCount > MAX_WEAVE || (cbWeaveCount > 0 && !WeaveItem)) {
        FV_ASSERT_FAILED("isGangTingCS: bad arguments");
        return false;
    }
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    tagWeaveItem weaves[MAX_WEAVE] {};
    std::copy(WeaveItem, WeaveItem + cbWeaveCount, weaves);
    uint8_t weave_count = cbWeaveCount;

    bool added_gang = false;
    for (uint8_t i = 0; i < MAX_INDEX && !added_gang; ++i) {
        if (temp[i] != 1)
            continue;
        const uint8_t card = detail::card_of_index(i);
        for (uint8_t w = 0; w < weave_count; ++w) {
            if (weaves[w].weaveKind == ACT_PENG && weaves[w].centerCard == card) {
                temp[i] = 0;
                added_gang = true;
                break;
            }
        }
    }
    if (!added_gang) {
        for (uint8_t i = 0; i < MAX_INDEX; ++i) {
            if (temp[i] != 4)
                continue;
            if (weave_count == MAX_WEAVE) {
                FV_ASSERT_FAILED("isGangTingCS: four of a card beside four weaves");
                return false;
            }
            weaves[weave_count++] = tagWeaveItem { ACT_GANG, detail::card_of_index(i), 1, 0 };
            temp[i] = 0;
            break;
        }
    }
    return isTingCardCS(temp, weaves, weave_count);
}

void CGameLogic::getTingCardHZ(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                               std::vector<uint8_t>& cbTingCards)
{
    cbTingCards.clear();
    const uint8_t magic = index_of(CARD_HONG_ZHONG);
    SetMagicIndex(magic);
    // The added red dragon must not wrap an overfull entry back into a small hand.
    if (!cbCardIndex || card_total(cbCardIndex) >= MAX_COUNT) {
        FV_ASSERT_FAILED("getTingCardHZ: bad card count");
        return;
    }

    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    temp[magic]++;
    uint8_t less = 0;
    if (check_split_input(temp, WeaveItem, cbWeaveCount, less) != SplitCheck::Ok) {
        FV_ASSERT_FAILED("getTingCardHZ: bad card count or weaves");
        return;
    }
    CollectStandIns stand_ins { magic };
    visit_splits(temp, magic, less, stand_ins);
    for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i) {
        if (stand_ins.any_card || stand_ins.marks[i])
            cbTingCards.push_back(detail::card_of_index(i));
    }
    if (!cbTingCards.empty())
        cbTingCards.push_back(CARD_HONG_ZHONG);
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
    for (uint8_t i = 0; i < cbMaxCount; ++i) {
        uint8_t left = static_cast<uint8_t>(cbMaxCount - i);
        uint8_t p = static_cast<uint8_t>(m_random() % left);
        cbCardData[i] = wall[p];
        wall[p] = wall[left - 1];
    }
}

} // namespace KQMJ
