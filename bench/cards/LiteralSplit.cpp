/*
 * Finds every way to split a hand by brute force. literal_analyse_card lists candidate groups,
 * tries each combination of the needed size against a fresh copy of the counts, and appends an
 * item whenever a pair remains. literal_ting_hz calls it once with an extra magic card and reads
 * off what the magic cards stood for, while literal_ting_cs calls it per suit card tried and tests
 * the resulting items. The magic index comes from the logic object, with MAX_INDEX meaning no
 * magic card, so it must be set before a split.
 */
#include "bench/cards/LiteralSplit.h"

#include <cstring>
#include <numeric>

namespace kqmj_bench {

using namespace KQMJ;

namespace {

uint8_t card_of(uint8_t index)
{
    return static_cast<uint8_t>(((index / 9) << 4) | (index % 9 + 1));
}

// Inverse of card_of: 0x35 gives 3 * 9 + 5 - 1 = 31. The rank must be at least 1.
uint8_t index_of(uint8_t card)
{
    return static_cast<uint8_t>((card >> 4) * 9 + (card & 0x0F) - 1);
}

// Fills slots 0 to weave_count - 1; groups found in the hand go in the slots after them.
void put_weaves(const CGameLogic& logic, tagAnalyseItem& item, const tagWeaveItem weaves[], uint8_t weave_count)
{
    for (uint8_t j = 0; j < weave_count; ++j) {
        item.weaveKinds[j] = weaves[j].weaveKind;
        item.centerCards[j] = weaves[j].centerCard;
        logic.GetWeaveCard(weaves[j].weaveKind, weaves[j].centerCard, item.weaveCards[j]);
    }
}

} // namespace

// Appends to AnalyseItemArray without clearing it, so the caller passes an empty list to get this
// hand's splits alone.
bool literal_analyse_card(const CGameLogic& logic, const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                          uint8_t cbWeaveCount, AnalyseItemList& AnalyseItemArray)
{
    const uint8_t magic = logic.GetMagicIndex();

    // The count and the number of groups still to find.
    unsigned n = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        n += cbCardIndex[i];
    // The hand must be groups of three plus a pair: 14 cards give 4 groups, 13 fail since 11 % 3
    // is 2. Testing n < 2 first keeps the unsigned n - 2 from wrapping.
    if (n < 2 || n > MAX_COUNT || (n - 2) % 3 != 0)
        return false;
    const uint8_t cbLessKindItem = static_cast<uint8_t>((n - 2) / 3);
    if (cbLessKindItem + cbWeaveCount != MAX_WEAVE)
        return false;
    for (uint8_t j = 0; j < cbWeaveCount; ++j) {
        if (!logic.IsValidCard(WeaveItem[j].centerCard))
            return false;
    }

    // Pair only.
    if (cbLessKindItem == 0) {
        for (uint8_t i = 0; i < MAX_INDEX; ++i) {
            // Two cards are left here. With two magic cards even an index holding none matches, as
            // 0 + 2 is 2, so the eye is reset to the magic card below.
            if (cbCardIndex[i] == 2
                || (magic != MAX_INDEX && i != magic && cbCardIndex[magic] + cbCardIndex[i] == 2)) {
                tagAnalyseItem item {};
                put_weaves(logic, item, WeaveItem, cbWeaveCount);
                item.eyeCard = card_of(i);
                item.magicEye = cbCardIndex[i] < 2 || i == magic;
                if (magic != MAX_INDEX && cbCardIndex[magic] == 2) {
                    item.eyeCard = card_of(magic);
                    item.magicEye = true;
                }
                if (item.magicEye)
                    item.magicStandIns[index_of(item.eyeCard)] = 1;
                AnalyseItemArray.push_back(item);
                return true;
            }
        }
        return false;
    }

    // Working copy: the magic entry counts once.
    uint8_t copy[MAX_INDEX];
    std::memcpy(copy, cbCardIndex, MAX_INDEX);
    int m = 0;
    // m holds all the magic cards and the magic entry in the copy drops to at most one, so the
    // sums below do not count them all twice.
    if (magic != MAX_INDEX) {
        m = cbCardIndex[magic];
        if (copy[magic] != 0)
            copy[magic] = 1;
    }

    // Candidates.
    std::vector<KindEntry> KindItem;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        // Own copies come first and magic cards fill the rest: one copy and m = 2 gives i, magic,
        // magic. This is only a candidate; whether the cards suffice is settled when a combination
        // is taken.
        if (copy[i] + m > 2) {
            KindEntry e {};
            e.kind = ACT_PENG;
            e.centerCard = card_of(i);
            e.cardIndex[0] = e.cardIndex[1] = e.cardIndex[2] = i;
            e.validIndex[0] = copy[i] >= 1 ? i : magic;
            e.validIndex[1] = copy[i] >= 2 ? i : magic;
            e.validIndex[2] = copy[i] >= 3 ? i : magic;
            KindItem.push_back(e);
            // Six cards allow two pengs of the same index: with four copies and m = 2 the second
            // one is i, magic, magic.
            if (copy[i] + m > 5) {
                KindEntry second = e;
                second.validIndex[0] = copy[i] >= 4 ? i : magic;
                second.validIndex[1] = magic;
                second.validIndex[2] = magic;
                KindItem.push_back(second);
            }
        }
        // i % 9 < 7 keeps the run inside one suit; the last start is 24, for 24, 25, 26.
        if (i < 25 && i % 9 < 7 && m + copy[i] + copy[i + 1] + copy[i + 2] > 2) {
            int c[3];
            // If the magic card lies in the run, its count is zeroed because g already covers it.
            for (int k = 0; k < 3; ++k)
                c[k] = (i + k == magic) ? 0 : copy[i + k];
            int g = m;
            // Each pass removes one run, so repeated runs become separate candidates. Counts 2, 1,
            // 0 with g = 1 give one run using the magic card third, leaving a sum of 1, which ends
            // the loop.
            while (c[0] + c[1] + c[2] + g > 2) {
                KindEntry e {};
                e.kind = ACT_CHI_LEFT;
                e.centerCard = card_of(i);
                for (int k = 0; k < 3; ++k) {
                    e.cardIndex[k] = static_cast<uint8_t>(i + k);
                    if (c[k] > 0) {
                        --c[k];
                        e.validIndex[k] = static_cast<uint8_t>(i + k);
                    } else {
                        --g;
                        e.validIndex[k] = magic;
                    }
                }
                // Enough cards in total may still be the wrong ones: counts 4, 0, 0 with g = 1
                // need two magic cards, so g falls to -1 and the run is not stored.
                if (g < 0)
                    break;
                KindItem.push_back(e);
            }
        }
    }

    // Not enough candidates.
    const size_t cbKindItemCount = KindItem.size();
    if (cbKindItemCount < cbLessKindItem)
        return !AnalyseItemArray.empty();

    // Every combination of cbLessKindItem candidates, in lexicographic order.
    std::vector<size_t> cbIndex(cbLessKindItem);
    std::iota(cbIndex.begin(), cbIndex.end(), size_t { 0 });
    while (true) {
        // Take the chosen candidates' cards from a full copy.
        uint8_t temp[MAX_INDEX];
        std::memcpy(temp, cbCardIndex, MAX_INDEX);
        std::vector<KindEntry> chosen;
        // Copies, because taking the cards may rewrite validIndex and KindItem must stay intact
        // for later combinations.
        for (size_t j = 0; j < cbLessKindItem; ++j)
            chosen.push_back(KindItem[cbIndex[j]]);
        bool enough = true;
        for (size_t j = 0; j < cbLessKindItem && enough; ++j) {
            for (int k = 0; k < 3; ++k) {
                uint8_t v = chosen[j].validIndex[k];
                if (v < MAX_INDEX && temp[v] > 0) {
                    temp[v]--;
                } else if (magic != MAX_INDEX && temp[magic] > 0) {
                    temp[magic]--;
                    chosen[j].validIndex[k] = magic;
                } else {
                    enough = false;
                    break;
                }
            }
        }

        if (enough) {
            // The pair.
            uint8_t cbCardEye = 0;
            bool bMagicEye = false;
            // Two cards remain. A natural pair ends the scan, but a mixed match does not: with two
            // magic cards left, lower indices match first and the magic entry then overrides them.
            // No card is 0, so 0 means no pair.
            for (uint8_t i = 0; i < MAX_INDEX; ++i) {
                if (temp[i] == 2) {
                    cbCardEye = card_of(i);
                    bMagicEye = i == magic;
                    break;
                }
                if (magic != MAX_INDEX && i != magic && temp[i] + temp[magic] == 2) {
                    cbCardEye = card_of(i);
                    bMagicEye = true;
                }
            }
            // The item.
            if (cbCardEye != 0) {
                tagAnalyseItem item {};
                put_weaves(logic, item, WeaveItem, cbWeaveCount);
                for (size_t j = 0; j < cbLessKindItem; ++j) {
                    size_t slot = cbWeaveCount + j;
                    item.weaveKinds[slot] = chosen[j].kind;
                    item.centerCards[slot] = chosen[j].centerCard;
                    for (int k = 0; k < 3; ++k) {
                        item.weaveCards[slot][k] = card_of(chosen[j].validIndex[k]);
                        // Marks the card the magic one replaces, not the magic card itself;
                        // literal_ting_hz reads its waits from these marks.
                        if (chosen[j].validIndex[k] == magic)
                            item.magicStandIns[chosen[j].cardIndex[k]] = 1;
                    }
                }
                item.eyeCard = cbCardEye;
                item.magicEye = bMagicEye;
                if (bMagicEye)
                    item.magicStandIns[index_of(cbCardEye)] = 1;
                AnalyseItemArray.push_back(item);
            }
        }

        // The next combination.
        if (cbIndex[cbLessKindItem - 1] < cbKindItemCount - 1) {
            cbIndex[cbLessKindItem - 1]++;
            continue;
        }
        // Finds the rightmost position that can still move and packs the rest behind it. Choosing
        // 3 of 5, {0, 3, 4} becomes {1, 2, 3}; at {2, 3, 4} p reaches 0 and the search ends.
        size_t p = cbLessKindItem - 1;
        while (p >= 1 && cbIndex[p - 1] == cbIndex[p] - 1)
            --p;
        if (p == 0)
            break;
        cbIndex[p - 1]++;
        for (size_t q = p; q < cbLessKindItem; ++q)
            cbIndex[q] = cbIndex[q - 1] + 1;
    }

    return !AnalyseItemArray.empty();
}

void literal_ting_hz(CGameLogic& logic, const uint8_t counts[MAX_INDEX], const tagWeaveItem weaves[], uint8_t weave_count,
                     std::vector<uint8_t>& cards)
{
    cards.clear();
    const uint8_t magic = index_of(CARD_HONG_ZHONG);
    logic.SetMagicIndex(magic);
    unsigned total = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        total += counts[i];
    // A full hand has no card to wait for. The list is already empty, and the magic index stays
    // set.
    if (total >= MAX_COUNT)
        return;
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, counts, MAX_INDEX);
    // The added magic card plays the unknown draw, so one split covers all possible draws.
    temp[magic]++;
    AnalyseItemList items;
    literal_analyse_card(logic, temp, weaves, weave_count, items);
    bool marks[MAX_INDEX] = {};
    for (const tagAnalyseItem& item : items) {
        // The pair is two magic cards, so with one of them taken back, any draw pairs with the
        // other.
        if (item.eyeCard == CARD_HONG_ZHONG) {
            for (bool& mark : marks)
                mark = true;
        } else {
            for (uint8_t i = 0; i < MAX_INDEX; ++i) {
                if (item.magicStandIns[i])
                    marks[i] = true;
            }
        }
    }
    for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i) {
        if (marks[i])
            cards.push_back(card_of(i));
    }
    // The magic card completes any waiting hand, so it goes last, and only when some suit card was
    // found.
    if (!cards.empty())
        cards.push_back(CARD_HONG_ZHONG);
}

bool literal_ting_cs(const CGameLogic& logic, const uint8_t counts[MAX_INDEX], const tagWeaveItem weaves[], uint8_t weave_count)
{
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, counts, MAX_INDEX);
    for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i) {
        const uint8_t c = card_of(i);
        // These two checks see the hand before the card is added and get it as an argument; the
        // split below needs it counted in temp.
        if (logic.IsQiXiaoDui(temp, weaves, weave_count, c))
            return true;
        if (weave_count == MAX_WEAVE && logic.IsDanDiao(temp, c))
            return true;
        temp[i]++;
        AnalyseItemList items;
        literal_analyse_card(logic, temp, weaves, weave_count, items);
        for (const tagAnalyseItem& item : items) {
            if (logic.IsPengPeng(item))
                return true;
        }
        if (logic.IsQingYiSe(temp, weaves, weave_count, c))
            return true;
        // Any split whose pair has value 2, 5 or 8 is enough, so all items are looked at, not just
        // the first.
        for (const tagAnalyseItem& item : items) {
            uint8_t value = logic.GetCardValue(item.eyeCard);
            if (value == 2 || value == 5 || value == 8)
                return true;
        }
        // Restores the hand before the next card is tried; the early returns can skip this because
        // temp is local.
        temp[i]--;
    }
    return false;
}

} // namespace kqmj_bench
