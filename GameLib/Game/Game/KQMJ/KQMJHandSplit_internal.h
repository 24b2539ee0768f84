#pragma once
// The hand split behind AnalyseCard, getTingCardHZ and isTingCardCS.
//
// The split tries every combination of `less` candidate groups in lexicographic order of
// their positions and keeps those that leave a pair. This search walks the same combinations
// depth first, applying one candidate per level to a shared count vector, so the splits reach
// the visitor in exactly the order the combination enumeration meets them. It skips only
// combinations that are bound to fail:
//   - a prefix whose slots cannot be filled fails for every completion;
//   - candidates are ordered by their lowest index and consume only their own indices or the
//     magic index, so non-magic cards below the next candidate's lowest index stay in the hand
//     for good; more than two of them, or two different ones, can never end as the pair;
//   - a group holds at most three cards, within three neighbouring indices of one suit, so the
//     cards left need at least so many more groups; more than the levels left (plus one for
//     what the pair may take) cannot be placed.
// Trusted paths: the caller has checked the count (2..14, 3k+2) and the weave total.

#include "GameLib/Game/Game/KQMJ/KQMJCards_internal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace KQMJ::detail {

// With at most 14 cards, an index yields at most two peng candidates and a run start at most
// four chi candidates (each consumes three of the at most 14 cards and wild cards it counts).
constexpr uint16_t kMaxKindEntries = MAX_INDEX * 2 + 21 * 4;

struct KindList {
    KindEntry entries[kMaxKindEntries];
    uint16_t count { 0 };
};

// The candidate groups: peng and chi candidates for each index in ascending order, counting
// the magic entry once in the working copy.
inline void build_kind_list(const uint8_t counts[MAX_INDEX], uint8_t magic, KindList& list)
{
    uint8_t copy[MAX_INDEX];
    std::memcpy(copy, counts, MAX_INDEX);
    int m = 0;
    if (magic != MAX_INDEX) {
        m = counts[magic];
        if (copy[magic] != 0)
            copy[magic] = 1;
    }
    list.count = 0;
    auto push = [&list](uint32_t kind, uint8_t i, uint8_t i1, uint8_t i2, uint8_t v0, uint8_t v1, uint8_t v2) {
        if (list.count >= kMaxKindEntries) [[unlikely]]
            return; // cannot happen for 14 cards; keeps the array bound regardless
        KindEntry& e = list.entries[list.count++];
        e.kind = kind;
        e.centerCard = card_of_index(i);
        e.cardIndex[0] = i;
        e.cardIndex[1] = i1;
        e.cardIndex[2] = i2;
        e.validIndex[0] = v0;
        e.validIndex[1] = v1;
        e.validIndex[2] = v2;
    };
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        int c = copy[i];
        if (c + m > 2) {
            push(ACT_PENG, i, i, i, c >= 1 ? i : magic, c >= 2 ? i : magic, c >= 3 ? i : magic);
            if (c + m > 5)
                push(ACT_PENG, i, i, i, c >= 4 ? i : magic, magic, magic);
        }
        if (i < 25 && i % 9 < 7 && m + copy[i] + copy[i + 1] + copy[i + 2] > 2) {
            int ck[3];
            for (int k = 0; k < 3; ++k)
                ck[k] = (i + k == magic) ? 0 : copy[i + k];
            int g = m;
            while (ck[0] + ck[1] + ck[2] + g > 2) {
                uint8_t valid[3];
                for (int k = 0; k < 3; ++k) {
                    if (ck[k] > 0) {
                        --ck[k];
                        valid[k] = static_cast<uint8_t>(i + k);
                    } else {
                        --g;
                        valid[k] = magic;
                    }
                }
                if (g < 0)
                    break;
                push(ACT_CHI_LEFT, i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2), valid[0], valid[1], valid[2]);
            }
        }
    }
}

// Without magic cards every group lies inside one suit or is a peng of one honour, so a hand
// that splits has every suit total and every honour count a multiple of three, except the one
// part that holds the pair. Checks that for a hand plus one suit card, at the cost of three sums.
class PlainSplitFilter {
public:
    explicit PlainSplitFilter(const uint8_t counts[MAX_INDEX])
    {
        for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i)
            m_suit_total[i / 9] += counts[i];
        for (uint8_t i = SUIT_INDEX_COUNT; i < MAX_INDEX; ++i)
            note(counts[i]);
    }

    bool may_split_with(uint8_t suit_index) const
    {
        unsigned ones = m_ones, twos = m_twos;
        for (unsigned s = 0; s < 3; ++s) {
            unsigned total = m_suit_total[s] + (suit_index / 9 == s ? 1 : 0);
            ones += total % 3 == 1;
            twos += total % 3 == 2;
        }
        return ones == 0 && twos == 1;
    }

private:
    void note(unsigned count)
    {
        m_ones += count % 3 == 1;
        m_twos += count % 3 == 2;
    }

    unsigned m_suit_total[3] {};
    unsigned m_ones { 0 };
    unsigned m_twos { 0 };
};

// The pair left by a complete combination: the first exact pair of the scan, else the last
// index that pairs with a magic card.
struct Pair {
    uint8_t index { MAX_INDEX }; // MAX_INDEX = no pair
    bool magic { false };
};

// What a visitor sees for one split. used[l][k] is the index slot k of the l-th chosen
// candidate took from the hand (the magic index when a magic card filled it).
struct SplitView {
    const KindEntry* const* chosen;
    const uint8_t (*used)[3];
    uint8_t less;
    Pair pair;
};

// Visitor: bool operator()(const SplitView&), false stops the search.
template<typename Visitor>
class SplitSearch {
public:
    SplitSearch(const uint8_t counts[MAX_INDEX], uint8_t magic, const KindList& kinds, uint8_t less, Visitor& visitor)
        : m_kinds(kinds)
        , m_visitor(visitor)
        , m_magic(magic)
        , m_less(less)
    {
        std::memcpy(m_counts, counts, MAX_INDEX);
        for (uint8_t i = 0; i < MAX_INDEX; ++i) {
            if (m_counts[i] != 0)
                m_present |= uint64_t { 1 } << i;
        }
        m_non_magic = magic == MAX_INDEX ? ~uint64_t { 0 } : ~(uint64_t { 1 } << magic);
    }

    void run()
    {
        if (m_less == 0 || m_kinds.count < m_less)
            return;
        descend(0, 0);
    }

private:
    // False once the visitor asked to stop.
    bool descend(uint8_t level, uint16_t from)
    {
        if (groups_needed() > m_less - level + 1u)
            return true;
        const uint16_t last = static_cast<uint16_t>(m_kinds.count - (m_less - level));
        const bool leaf = level + 1 == m_less;
        for (uint16_t q = from; q <= last; ++q) {
            const KindEntry& kind = m_kinds.entries[q];
            if (stuck_cards_fail(kind.cardIndex[0]))
                break;
            if (leaf && outside_cards_fail(kind))
                continue;
            if (!apply(kind, m_used[level]))
                continue;
            m_chosen[level] = &kind;
            bool go_on = true;
            if (leaf) {
                Pair pair = find_pair();
                if (pair.index != MAX_INDEX)
                    go_on = m_visitor(SplitView { m_chosen, m_used, m_less, pair });
            } else {
                go_on = descend(static_cast<uint8_t>(level + 1), static_cast<uint16_t>(q + 1));
            }
            undo(m_used[level]);
            if (!go_on)
                return false;
        }
        return true;
    }

    // Non-magic cards below `lowest` can no longer be taken by any later candidate.
    bool stuck_cards_fail(uint8_t lowest) const
    {
        uint64_t stuck = m_present & m_non_magic & ((uint64_t { 1 } << lowest) - 1);
        if (stuck == 0)
            return false;
        if ((stuck & (stuck - 1)) != 0)
            return true; // two different cards left for good: no pair
        return m_counts[std::countr_zero(stuck)] > 2;
    }

    // A lower bound of the groups the non-magic cards left need. Cards three or more indices
    // apart (or in different suits, or different honours) never share a group, so each such
    // cluster counts on its own: at least a third of its cards, and at least the windows of three
    // neighbouring indices it takes to cover its indices.
    unsigned groups_needed() const
    {
        uint64_t rest = m_present & m_non_magic;
        unsigned total = 0;
        while (rest != 0) {
            const unsigned first = static_cast<unsigned>(std::countr_zero(rest));
            const unsigned suit_end = first < SUIT_INDEX_COUNT ? (first / 9 + 1) * 9 : first + 1;
            unsigned cards = 0, windows = 0, last = first, window_end = 0;
            for (unsigned p = first; rest != 0; p = static_cast<unsigned>(std::countr_zero(rest))) {
                if (p >= suit_end || p > last + 2)
                    break;
                cards += m_counts[p];
                if (windows == 0 || p > window_end) {
                    ++windows;
                    window_end = p + 2;
                }
                last = p;
                rest &= rest - 1;
            }
            total += std::max(windows, (cards + 2) / 3);
        }
        return total;
    }

    // For the last group: whatever it does not cover is the pair, so at most one index may
    // hold non-magic cards outside it.
    bool outside_cards_fail(const KindEntry& kind) const
    {
        uint64_t window = kind.kind == ACT_PENG ? uint64_t { 1 } << kind.cardIndex[0] : uint64_t { 7 } << kind.cardIndex[0];
        uint64_t outside = m_present & m_non_magic & ~window;
        if (outside == 0)
            return false;
        if ((outside & (outside - 1)) != 0)
            return true;
        return m_counts[std::countr_zero(outside)] > 2;
    }

    bool apply(const KindEntry& kind, uint8_t used[3])
    {
        for (int k = 0; k < 3; ++k) {
            uint8_t v = kind.validIndex[k];
            if (v < MAX_INDEX && m_counts[v] > 0) {
                take(v);
                used[k] = v;
            } else if (m_magic != MAX_INDEX && m_counts[m_magic] > 0) {
                take(m_magic);
                used[k] = m_magic;
            } else {
                for (int j = 0; j < k; ++j)
                    put_back(used[j]);
                return false;
            }
        }
        return true;
    }

    void undo(const uint8_t used[3])
    {
        for (int k = 0; k < 3; ++k)
            put_back(used[k]);
    }

    void take(uint8_t index)
    {
        if (--m_counts[index] == 0)
            m_present &= ~(uint64_t { 1 } << index);
    }
    void put_back(uint8_t index)
    {
        if (m_counts[index]++ == 0)
            m_present |= uint64_t { 1 } << index;
    }

    // Exactly two cards are left. The scan takes the first index holding two; before it, any
    // other index that makes two with the magic cards is taken as a magic pair (the last wins).
    Pair find_pair() const
    {
        uint8_t magic_count = m_magic == MAX_INDEX ? 0 : m_counts[m_magic];
        if (magic_count == 2)
            return Pair { m_magic, true };
        uint64_t rest = m_present & m_non_magic;
        if (rest == 0)
            return {};
        uint8_t first = static_cast<uint8_t>(std::countr_zero(rest));
        if (magic_count == 1)
            return Pair { first, true };
        if (m_counts[first] == 2)
            return Pair { first, false };
        return {};
    }

    const KindList& m_kinds;
    Visitor& m_visitor;
    uint8_t m_counts[MAX_INDEX];
    uint64_t m_present { 0 };   // bit i: m_counts[i] > 0
    uint64_t m_non_magic { 0 }; // every bit but the magic index
    uint8_t m_magic;
    uint8_t m_less;
    const KindEntry* m_chosen[MAX_WEAVE] {};
    uint8_t m_used[MAX_WEAVE][3] {};
};

} // namespace KQMJ::detail
