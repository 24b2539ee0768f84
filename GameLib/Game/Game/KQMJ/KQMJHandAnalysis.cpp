/*
 * Splits a hand into groups and a pair, and uses the splits to name hand types and to find the
 * cards a hand waits for. Hands come as counts per card index, with the magic card at
 * m_cbMagicIndex, or MAX_INDEX when there is none. AnalyseCard and the waiting searches first pass
 * check_split_input, then visit_splits hands the splits to a visitor, which returns false once it
 * has seen enough. The type tests work on a finished item or directly on the counts. getTingCardHZ
 * also changes the logic object's magic index, which later calls then use.
 */
#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include "GameLib/Game/Game/KQMJ/KQMJCards_internal.h"
#include "GameLib/Game/Game/KQMJ/KQMJHandSplit_internal.h"

#include <algorithm>
#include <cstring>

// Sections: hand split | hand types | waiting searches

namespace KQMJ {

// ---------------------------------------------------------------------------------------------
// Hand split

namespace {

enum class SplitCheck { Ok, BadArguments };

// The split's preconditions: 2..14 cards of the form 3k+2, k groups missing from four weaves.
SplitCheck check_split_input(
    const uint8_t counts[MAX_INDEX], const tagWeaveItem weaves[], uint8_t weave_count, uint8_t& less)
{
    if (!counts || weave_count > MAX_WEAVE || (weave_count > 0 && !weaves))
        return SplitCheck::BadArguments;
    // With 11 cards, (11 - 2) / 3 = 3 groups are still to be found, so exactly one weave must have
    // been given.
    unsigned n = detail::card_total(counts);
    if (n < 2 || n > MAX_COUNT || (n - 2) % 3 != 0)
        return SplitCheck::BadArguments;
    less = static_cast<uint8_t>((n - 2) / 3);
    if (less + weave_count != MAX_WEAVE)
        return SplitCheck::BadArguments;
    // Centre cards are checked here because they are later expanded into full weaves.
    for (uint8_t i = 0; i < weave_count; ++i) {
        if (!detail::valid_card(weaves[i].centerCard))
            return SplitCheck::BadArguments;
    }
    return SplitCheck::Ok;
}

// Two cards on four weaves. The first index that is a pair by itself or with magic
// cards; two magic cards are the pair themselves.
detail::Pair find_lone_pair(const uint8_t counts[MAX_INDEX], uint8_t magic)
{
    // One magic card beside a single card is found at that card's index, since 1 + 1 = 2. Without
    // a pair the default result goes back, which visit_splits recognises by the index MAX_INDEX.
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        bool pair = counts[i] == 2 || (magic != MAX_INDEX && i != magic && counts[magic] + counts[i] == 2);
        if (!pair)
            continue;
        // With two magic cards an empty index also passes the test above, as 2 + 0 = 2, so the
        // pair is moved to the magic index here.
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
    // A flag and not a count: it tells that a magic card takes the place of this index somewhere
    // in the hand.
    if (pair.magic)
        item.magicStandIns[pair.index] = 1;
}

// Fills the found groups and the pair of a split into a copy of the base item.
void fill_split(tagAnalyseItem& item, const detail::SplitView& split, uint8_t weave_count, uint8_t magic)
{
    // Found groups follow the given weaves: with two weaves and two missing groups they fill slots
    // 2 and 3.
    for (uint8_t l = 0; l < split.less; ++l) {
        const KindEntry& kind = *split.chosen[l];
        uint8_t slot = static_cast<uint8_t>(weave_count + l);
        item.weaveKinds[slot] = kind.kind;
        item.centerCards[slot] = kind.centerCard;
        for (int k = 0; k < 3; ++k) {
            // The split keeps the index really spent, while cardIndex holds the one the group
            // calls for. They differ where a magic card stands in, so the item shows the magic
            // card and flags the index it replaces.
            uint8_t used = split.used[l][k];
            item.weaveCards[slot][k] = detail::card_of_index(used);
            if (used == magic)
                item.magicStandIns[kind.cardIndex[k]] = 1;
        }
    }
    set_pair(item, split.pair);
}

// Appends one item per split and returns true throughout, so that the search runs to its end. It
// holds references, so the base item and the list must outlive the search.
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
template <typename Visitor>
void visit_splits(const uint8_t counts[MAX_INDEX], uint8_t magic, uint8_t less, Visitor& visitor)
{
    if (less == 0) {
        detail::Pair pair = find_lone_pair(counts, magic);
        // If there is no pair the visitor is not called at all, and the caller sees that as no
        // split.
        if (pair.index != MAX_INDEX)
            visitor(detail::SplitView { nullptr, nullptr, 0, pair });
        return;
    }
    detail::KindList kinds;
    detail::build_kind_list(counts, magic, kinds);
    detail::SplitSearch<Visitor>(counts, magic, kinds, less, visitor).run();
}

} // namespace

// Items are appended and the list is not cleared, so it must come in empty for the result to tell
// whether this hand splits.
bool CGameLogic::AnalyseCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
    AnalyseItemList& AnalyseItemArray) const
{
    uint8_t less = 0;
    if (check_split_input(cbCardIndex, WeaveItem, cbWeaveCount, less) != SplitCheck::Ok) {
        FV_ASSERT_FAILED("AnalyseCard: bad card count or weaves");
        return false;
    }
    // The given weaves are the same in every split, so they are expanded once and copied into each
    // item.
    const tagAnalyseItem base = item_with_weaves(*this, WeaveItem, cbWeaveCount);
    CollectItems collect { base, cbWeaveCount, m_cbMagicIndex, AnalyseItemArray };
    visit_splits(cbCardIndex, m_cbMagicIndex, less, collect);
    return !AnalyseItemArray.empty();
}

// ---------------------------------------------------------------------------------------------
// Hand types

bool CGameLogic::IsPengPeng(const tagAnalyseItem& AnalyseItem) const
{
    // Any kind without a chi bit passes, so gangs count like pengs.
    for (uint32_t kind : AnalyseItem.weaveKinds) {
        if (kind & ACT_CHI_ANY)
            return false;
    }
    return true;
}

// Compares colours taken from two codings: index 10 gives 10 / 9 = 1, and a weave centred on 0x12
// gives 0x12 >> 4 = 1. Magic cards in the hand are left out, and the current card may be magic
// too.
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

// Tests the hand with the current card added, so cbCardIndex must not contain it yet. Only the
// pairing is judged: a count of 4 passes as two pairs, and each count of 1 or 3 needs one magic
// card.
bool CGameLogic::IsQiXiaoDui(
    const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem[], uint8_t cbWeaveCount, uint8_t cbCurrentCard) const
{
    if (cbWeaveCount != 0 || !cbCardIndex || !detail::valid_card(cbCurrentCard))
        return false;
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    temp[detail::index_of(cbCurrentCard)]++;
    unsigned odd = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (i != m_cbMagicIndex && (temp[i] == 1 || temp[i] == 3))
            ++odd;
    }
    // Must come before the last line, which would read past the array if there were no magic
    // index.
    if (m_cbMagicIndex == MAX_INDEX)
        return odd == 0;
    // Two odd entries need two magic cards. Spare ones pair among themselves in a hand of 14: with
    // one odd entry and three magic cards, one fills the gap and two are left.
    return odd <= temp[m_cbMagicIndex];
}

// The current card is added here, so the hand must come without it. Magic cards are left out of
// the total as well as the pair, so the two remaining cards must be equal by themselves.
bool CGameLogic::IsDanDiao(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const
{
    if (!cbCardIndex || !detail::valid_card(cbCurrentCard))
        return false;
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    temp[detail::index_of(cbCurrentCard)]++;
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
    if (!detail::value_is_19(AnalyseItem.eyeCard))
        return false;
    // A chi needs just one card that passes value_is_19, whereas a group of equal cards is judged
    // by its centre alone.
    for (uint8_t i = 0; i < MAX_WEAVE; ++i) {
        if (AnalyseItem.weaveKinds[i] & ACT_CHI_ANY) {
            const uint8_t* cards = AnalyseItem.weaveCards[i];
            if (!detail::value_is_19(cards[0]) && !detail::value_is_19(cards[1]) && !detail::value_is_19(cards[2]))
                return false;
        } else if (!detail::value_is_19(AnalyseItem.centerCards[i])) {
            return false;
        }
    }
    return true;
}

bool CGameLogic::IsJiangDui(const tagAnalyseItem& AnalyseItem) const
{
    // Once IsPengPeng has ruled out chi, the centre card speaks for its whole group.
    if (!IsPengPeng(AnalyseItem) || !detail::value_is_258(AnalyseItem.eyeCard))
        return false;
    for (uint8_t center : AnalyseItem.centerCards) {
        if (!detail::value_is_258(center))
            return false;
    }
    return true;
}

bool CGameLogic::IsHuaZhu(
    const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const
{
    if (!cbCardIndex || cbWeaveCount > MAX_WEAVE || (cbWeaveCount > 0 && !WeaveItem))
        return false;
    bool colours[3] = {};
    // Stopping at SUIT_INDEX_COUNT leaves out the cards beyond the three suits; the test of the
    // weave colour below does the same and keeps the array index in range.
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
        // A split with a chi and a pair of 5s is enough and ends the search; with a pair of 3s the
        // search goes on to the next split.
        if (chi == 0 || detail::value_is_258(detail::card_of_index(split.pair.index))) {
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
        // Each index is counted once, so suit_marks is the number of different suit cards found
        // and can serve as the stop condition.
        if (!marks[index]) {
            marks[index] = true;
            if (index < SUIT_INDEX_COUNT)
                ++suit_marks;
        }
    }

    bool operator()(const detail::SplitView& split)
    {
        // If both dragons form the pair, one of them is the added card. The other would pair with
        // whatever card came instead, so any card completes the hand.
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
        // One magic card completes the pair here, so the card it pairs with is a waiting card too.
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

    // Takes the entry's old share out of the odd count and puts the new one in. With m_odd 3,
    // adding to a single card gives 3 - 1 + 0 = 2, so two magic cards are needed. The subtraction
    // cannot wrap, because m_odd already includes that share.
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

    // Kept as a pointer, so the array must outlive this object and stay unchanged; isTingCardCS
    // therefore passes the caller's counts and not its working copy.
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

// Tries each suit card in turn and returns at the first one that completes the hand, so it tells
// whether the hand waits but not for what.
bool CGameLogic::isTingCardCS(
    const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const
{
    // The limit on single entries keeps the increments below from wrapping a uint8_t.
    if (!cbCardIndex || cbWeaveCount > MAX_WEAVE || (cbWeaveCount > 0 && !WeaveItem)
        || *std::max_element(cbCardIndex, cbCardIndex + MAX_INDEX) > MAX_COUNT) {
        FV_ASSERT_FAILED("isTingCardCS: bad arguments");
        return false;
    }
    // The chi bits must lie in the low eight bits to survive this cast.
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
        // These two tests add the card themselves, so they run before the working copy is raised.
        if (cbWeaveCount == 0 && seven_pairs.with(i))
            return true;
        if (cbWeaveCount == MAX_WEAVE && IsDanDiao(temp, card))
            return true;
        temp[i]++;
        // Any completing shape decides, so the cheap tests go before the split.
        bool waiting = one_colour_possible && IsQingYiSe(temp, WeaveItem, cbWeaveCount, card);
        // Taken after the increment, so a tried card that is itself magic counts. The quick filter
        // is skipped when the hand holds a magic card.
        const bool wild = m_cbMagicIndex != MAX_INDEX && temp[m_cbMagicIndex] > 0;
        uint8_t less = 0;
        if (!waiting && (wild || plain.may_split_with(i))
            && check_split_input(temp, WeaveItem, cbWeaveCount, less) == SplitCheck::Ok) {
            FindChangshaShape shape { weave_chi };
            visit_splits(temp, m_cbMagicIndex, less, shape);
            waiting = shape.found;
        }
        // Undone before the result is used, so the next card is tried on the original hand.
        temp[i]--;
        if (waiting)
            return true;
    }
    return false;
}

// Plays out one gang and asks whether the rest waits. A single card that matches a peng weave
// comes first, then four of a card in hand; with neither, the hand is tested as it is. The
// caller's arrays stay untouched.
bool CGameLogic::isGangTingCS(
    const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const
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
                // The weave can stay marked as a peng, because the waiting search reads only its
                // chi bits and its centre card.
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
            // Checked before the append, as the local array has room for MAX_WEAVE weaves and no
            // more.
            if (weave_count == MAX_WEAVE) {
                FV_ASSERT_FAILED("isGangTingCS: four of a card beside four weaves");
                return false;
            }
            // Four cards become one weave, so the sums still fit: 14 cards without weaves leave
            // 10, and a tried card makes 11, which is three groups and a pair beside one weave.
            weaves[weave_count++] = tagWeaveItem { ACT_GANG, detail::card_of_index(i), 1, 0 };
            temp[i] = 0;
            break;
        }
    }
    return isTingCardCS(temp, weaves, weave_count);
}

// Finds the waiting cards in one search instead of trying them in turn: a red dragon is added as a
// wild card, and whatever a dragon stands for in some split is a waiting card. With 2 and 3 of a
// suit left over, it can stand for the 1 or the 4.
void CGameLogic::getTingCardHZ(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
    uint8_t cbWeaveCount, std::vector<uint8_t>& cbTingCards)
{
    // Cleared before any check, so a refused hand leaves an empty list.
    cbTingCards.clear();
    const uint8_t magic = detail::index_of(CARD_HONG_ZHONG);
    // Stays set on the logic object after the return, even when the hand is refused below.
    SetMagicIndex(magic);
    // The added red dragon must not wrap an overfull entry back into a small hand.
    if (!cbCardIndex || detail::card_total(cbCardIndex) >= MAX_COUNT) {
        FV_ASSERT_FAILED("getTingCardHZ: bad card count");
        return;
    }

    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    // The hand comes without the drawn card: 13 cards become 14, the form 3k + 2 that the split
    // requires.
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
    // The dragon can replace any suit card found above, so it joins the list whenever there is
    // one, and comes last.
    if (!cbTingCards.empty())
        cbTingCards.push_back(CARD_HONG_ZHONG);
}

} // namespace KQMJ
