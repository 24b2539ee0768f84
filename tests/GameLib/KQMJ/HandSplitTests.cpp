// The hand split, the hand-type tests and the two waiting searches, as tables of hands.

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "GameLib/Game/Game/KQMJ/KQMJHandSplit_internal.h"
#include "tests/GameLib/KQMJ/CardTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace KQMJ;
using namespace kqmj_test;

namespace {

// Runs hands through the split, the hand-type tests and the waiting searches and compares the
// results with tables worked out by hand. A list of card bytes becomes a count vector, AnalyseCard
// appends one item for each way to form four groups and a pair, and the expect helpers compare the
// items in order. A given weave counts as three cards whatever its kind, so hand cards plus three
// for each weave make 14 for a split and 13 for a wait. The magic index belongs to the shared
// instance and getTingCardHZ changes it, so the fixture resets it around each test.
class HandSplit : public testing::Test {
protected:
    void SetUp() override { logic.SetMagicIndex(kNoMagic); }
    void TearDown() override { logic.SetMagicIndex(kNoMagic); }

    AnalyseItemList analyse(std::initializer_list<uint8_t> hand, std::vector<tagWeaveItem> weaves = {}, bool* ok = nullptr)
    {
        Counts counts = counts_of(hand);
        AnalyseItemList items;
        bool result = logic.AnalyseCard(counts.data(), weaves.data(), static_cast<uint8_t>(weaves.size()), items);
        // The list starts empty here, so the return value must agree with it. AnalyseCard answers
        // for the whole list and not only for what the call added.
        EXPECT_EQ(result, !items.empty());
        if (ok)
            *ok = result;
        return items;
    }

    CGameLogic& logic { CGameLogic::Instance() };
};

// One expected group. Places in cards after the last card are 0, so a run or a peng ends in 0 and
// a kind that yields no cards is four zeros.
struct Group {
    uint32_t kind;
    uint8_t center;
    std::array<uint8_t, 4> cards;
};

struct Expected {
    uint8_t eye;
    bool magic_eye;
    std::array<Group, 4> groups;
    // Card indices, not card bytes. An index appears once, however many magic cards stand for it.
    std::vector<uint8_t> stand_ins;
};

void expect_item(const tagAnalyseItem& item, const Expected& expected, size_t position)
{
    // Every item passes through the same checks, so the trace is what tells which item a failure
    // belongs to.
    SCOPED_TRACE("item " + std::to_string(position));
    EXPECT_EQ(item.eyeCard, expected.eye);
    EXPECT_EQ(item.magicEye, expected.magic_eye);
    // Groups are compared by position: the given weaves first, then the groups found in the hand.
    for (size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(item.weaveKinds[g], expected.groups[g].kind) << "group " << g;
        EXPECT_EQ(item.centerCards[g], expected.groups[g].center) << "group " << g;
        std::array<uint8_t, 4> cards { item.weaveCards[g][0], item.weaveCards[g][1], item.weaveCards[g][2], item.weaveCards[g][3] };
        EXPECT_EQ(cards, expected.groups[g].cards) << "group " << g;
    }
    EXPECT_EQ(marked(item.magicStandIns), expected.stand_ins);
}

void expect_items(const AnalyseItemList& items, const std::vector<Expected>& expected)
{
    // The order of the items is part of the expectation. A different size ends this helper before
    // the loop could read past the shorter list, but the calling test goes on.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
        expect_item(items[i], expected[i], i);
}

const Group kPeng01 { ACT_PENG, 0x01, { 0x01, 0x01, 0x01, 0 } };
const Group kPeng02 { ACT_PENG, 0x02, { 0x02, 0x02, 0x02, 0 } };
const Group kPeng03 { ACT_PENG, 0x03, { 0x03, 0x03, 0x03, 0 } };
// A run found in the hand is recorded as ACT_CHI_LEFT with its lowest card as the centre.
const Group kChi01 { ACT_CHI_LEFT, 0x01, { 0x01, 0x02, 0x03, 0 } };
const Group kChi04 { ACT_CHI_LEFT, 0x04, { 0x04, 0x05, 0x06, 0 } };

} // namespace

TEST_F(HandSplit, runs_and_pengs_of_the_same_cards_are_both_found_in_candidate_order)
{
    // The nine cards from 0x01 to 0x03 read as three pengs or as the same run three times. The run
    // from 0x04 and the pair of 0x07 belong to both splits, and the split with the pengs is listed
    // first.
    AnalyseItemList items = analyse({ 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x04, 0x05, 0x06, 0x07, 0x07 });
    expect_items(items, {
        { 0x07, false, { kPeng01, kPeng02, kPeng03, kChi04 }, {} },
        { 0x07, false, { kChi01, kChi01, kChi01, kChi04 }, {} },
    });
}

TEST_F(HandSplit, given_weaves_come_first_with_their_own_cards)
{
    // Five hand cards and three weaves make 5 + 3 * 3 = 14, the gang counting as three although it
    // lists four cards. The weaves keep their given kind and centre; ACT_BU lists no cards, as in
    // GetWeaveCard.
    const std::vector<tagWeaveItem> weaves { weave(ACT_CHI_RIGHT, 0x19), weave(ACT_GANG, 0x31), weave(ACT_BU, 0x22) };
    AnalyseItemList items = analyse({ 0x04, 0x05, 0x06, 0x09, 0x09 }, weaves);
    expect_items(items, {
        { 0x09, false,
          { Group { ACT_CHI_RIGHT, 0x19, { 0x19, 0x18, 0x17, 0 } }, Group { ACT_GANG, 0x31, { 0x31, 0x31, 0x31, 0x31 } },
            Group { ACT_BU, 0x22, { 0, 0, 0, 0 } }, kChi04 },
          {} },
    });
}

TEST_F(HandSplit, pair_only_hands_take_the_first_pair)
{
    // Four weaves stand for 12 cards, so only the pair is left to find.
    const std::vector<tagWeaveItem> weaves { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12), weave(ACT_CHI_LEFT, 0x21), weave(ACT_GANG, 0x09) };
    const std::array<Group, 4> groups { Group { ACT_PENG, 0x11, { 0x11, 0x11, 0x11, 0 } }, Group { ACT_PENG, 0x12, { 0x12, 0x12, 0x12, 0 } },
                                        Group { ACT_CHI_LEFT, 0x21, { 0x21, 0x22, 0x23, 0 } },
                                        Group { ACT_GANG, 0x09, { 0x09, 0x09, 0x09, 0x09 } } };
    expect_items(analyse({ 0x26, 0x26 }, weaves), { { 0x26, false, groups, {} } });
    EXPECT_TRUE(analyse({ 0x26, 0x27 }, weaves).empty());

    // With the red dragon wild, a pair that uses it marks the card it stands for; two of them are
    // the pair themselves.
    logic.SetMagicIndex(kRedIndex);
    // The eye is the ordinary card of the pair, and magicEye tells that a magic card helps to form
    // it. The mark is the index of 0x27, which is 24.
    expect_items(analyse({ 0x35, 0x27 }, weaves), { { 0x27, true, groups, { index_of(0x27) } } });
    expect_items(analyse({ 0x35, 0x35 }, weaves), { { 0x35, true, groups, { kRedIndex } } });
    // A pair without a magic card sets neither the flag nor a mark, even while a magic index is
    // set.
    expect_items(analyse({ 0x27, 0x27 }, weaves), { { 0x27, false, groups, {} } });
}

TEST_F(HandSplit, a_magic_card_taken_for_a_used_card_counts_for_that_combination_only)
{
    // The two 0x35 fill in where an earlier group already took the card; if that stand-in stuck
    // to the candidate, later combinations would miss their cards and this complete hand would
    // have no split at all.
    logic.SetMagicIndex(kRedIndex);
    const std::vector<tagWeaveItem> weaves { weave(ACT_GANG, 0x09), weave(ACT_GANG, 0x03) };
    const Group gang09 { ACT_GANG, 0x09, { 0x09, 0x09, 0x09, 0x09 } };
    const Group gang03 { ACT_GANG, 0x03, { 0x03, 0x03, 0x03, 0x03 } };
    // Eight hand cards and two gangs make 8 + 2 * 3 = 14. Either 0x14 or 0x15 is the pair while
    // the other becomes a peng with one 0x35, and the second 0x35 completes 0x26 0x27 as 0x25 or
    // as 0x28, so there are 2 * 2 = 4 splits. The card arrays show 0x35 at the place it fills,
    // while the centre and the marks name the card it replaces.
    AnalyseItemList items = analyse({ 0x14, 0x14, 0x15, 0x15, 0x26, 0x27, 0x35, 0x35 }, weaves);
    expect_items(items, {
        { 0x15, false, { gang09, gang03, Group { ACT_PENG, 0x14, { 0x14, 0x14, 0x35, 0 } }, Group { ACT_CHI_LEFT, 0x25, { 0x35, 0x26, 0x27, 0 } } },
          { index_of(0x14), index_of(0x25) } },
        { 0x15, false, { gang09, gang03, Group { ACT_PENG, 0x14, { 0x14, 0x14, 0x35, 0 } }, Group { ACT_CHI_LEFT, 0x26, { 0x26, 0x27, 0x35, 0 } } },
          { index_of(0x14), index_of(0x28) } },
        { 0x14, false, { gang09, gang03, Group { ACT_PENG, 0x15, { 0x15, 0x15, 0x35, 0 } }, Group { ACT_CHI_LEFT, 0x25, { 0x35, 0x26, 0x27, 0 } } },
          { index_of(0x15), index_of(0x25) } },
        { 0x14, false, { gang09, gang03, Group { ACT_PENG, 0x15, { 0x15, 0x15, 0x35, 0 } }, Group { ACT_CHI_LEFT, 0x26, { 0x26, 0x27, 0x35, 0 } } },
          { index_of(0x15), index_of(0x28) } },
    });
}

TEST_F(HandSplit, magic_cards_mark_the_indices_they_stand_for_including_their_own)
{
    logic.SetMagicIndex(kRedIndex);
    const std::vector<tagWeaveItem> weaves { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12), weave(ACT_PENG, 0x13) };
    const Group w11 { ACT_PENG, 0x11, { 0x11, 0x11, 0x11, 0 } };
    const Group w12 { ACT_PENG, 0x12, { 0x12, 0x12, 0x12, 0 } };
    const Group w13 { ACT_PENG, 0x13, { 0x13, 0x13, 0x13, 0 } };
    AnalyseItemList items = analyse({ 0x35, 0x35, 0x35, 0x01, 0x01 }, weaves);
    // More splits follow these three, since the magic cards can also stand for other groups, so
    // the size has only a lower bound. The ASSERT protects the three reads below.
    ASSERT_GE(items.size(), 3u);
    // Two 0x35 are the pair and mark their own index; the third completes the peng of 0x01 and
    // marks index 0.
    expect_item(items[0], { 0x35, true, { w11, w12, w13, Group { ACT_PENG, 0x01, { 0x01, 0x01, 0x35, 0 } } }, { 0, kRedIndex } }, 0);
    // One 0x35 pairs with a 0x01 and marks index 0, and the other two stand for 0x02 and 0x03,
    // indices 1 and 2.
    expect_item(items[1], { 0x01, true, { w11, w12, w13, Group { ACT_CHI_LEFT, 0x01, { 0x01, 0x35, 0x35, 0 } } }, { 0, 1, 2 } }, 1);
    // All three magic cards stand for 0x02 here, which still leaves the single mark 1.
    expect_item(items[2], { 0x01, false, { w11, w12, w13, Group { ACT_PENG, 0x02, { 0x35, 0x35, 0x35, 0 } } }, { 1 } }, 2);

    // The three red dragons as a peng of their own stand for their own index.
    const Expected red_peng { 0x01, false, { w11, w12, w13, Group { ACT_PENG, 0x35, { 0x35, 0x35, 0x35, 0 } } }, { kRedIndex } };
    // The place of this split in the list is not part of the expectation, so the whole list is
    // searched. Exactly one match is required; a second would be the same split listed twice.
    size_t found = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].weaveKinds[3] == ACT_PENG && items[i].centerCards[3] == 0x35) {
            expect_item(items[i], red_peng, i);
            ++found;
        }
    }
    EXPECT_EQ(found, 1u);
}

TEST_F(HandSplit, a_hand_with_more_than_75_candidate_groups_still_splits)
{
    // Four red dragons in hand and the one the Hongzhong search adds: a legal hand whose
    // candidate list is longer than a fixed 75-entry work array.
    logic.SetMagicIndex(kRedIndex);
    Counts counts = counts_of({ 0x03, 0x04, 0x05, 0x13, 0x13, 0x16, 0x23, 0x25, 0x26, 0x35, 0x35, 0x35, 0x35, 0x35 });
    detail::KindList kinds;
    detail::build_kind_list(counts.data(), kRedIndex, kinds);
    // Checks the hand itself: with 75 candidates or fewer, the split below would no longer
    // exercise a long list. Keep this true when changing the cards.
    EXPECT_GT(kinds.count, 75);

    AnalyseItemList items;
    EXPECT_TRUE(logic.AnalyseCard(counts.data(), nullptr, 0, items));
    EXPECT_EQ(items.size(), 62u);

    Counts thirteen = counts_of({ 0x03, 0x04, 0x05, 0x13, 0x13, 0x16, 0x23, 0x25, 0x26, 0x35, 0x35, 0x35, 0x35 });
    std::vector<uint8_t> cards;
    // The same hand less one 0x35, so the 0x35 at the end of the result is the split checked
    // above. Another entry, 0x15, works as 0x03 0x04 0x05, 0x13 0x13 0x35, 0x15 0x16 0x35, 0x23
    // 0x35 0x25 and the pair 0x26 0x35, which uses all four magic cards.
    logic.getTingCardHZ(thirteen.data(), nullptr, 0, cards);
    EXPECT_EQ(cards, (std::vector<uint8_t> { 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x35 }));
}

TEST_F(HandSplit, hands_of_the_wrong_size_are_refused_and_the_list_keeps_what_it_had)
{
    struct Case {
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
    };
    const std::vector<tagWeaveItem> three { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12), weave(ACT_PENG, 0x13) };
    // The hand must hold 14 cards less three for each weave: 14 with none, 8 with two, 5 with
    // three. The last row has the right size and is refused for its weave, because honours end at
    // 0x37 and 0x3A is no card.
    const Case cases[] = {
        { { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14 }, {} }, // 13 cards
        { { 0x01 }, {} },
        { {}, {} },
        { { 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x04, 0x04, 0x04, 0x05, 0x05, 0x05, 0x06, 0x06 }, {} },
        { { 0x01, 0x01 }, three },                                    // three weaves need five cards
        { { 0x01, 0x01, 0x02, 0x03, 0x04 }, { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12) } },
        { { 0x01, 0x01, 0x02, 0x03, 0x04 }, { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12), weave(ACT_PENG, 0x3A) } },
    };
    engine::LogCapture capture;
    for (const Case& c : cases) {
        Counts counts = counts_of(c.hand);
        AnalyseItemList items;
        EXPECT_FALSE(logic.AnalyseCard(counts.data(), c.weaves.data(), static_cast<uint8_t>(c.weaves.size()), items));
        EXPECT_TRUE(items.empty());
    }
    // Each refused hand is reported exactly once.
    EXPECT_EQ(capture.count("function:AnalyseCard"), std::size(cases));

    // Splits are appended: a hand without one still answers for what the list already holds.
    AnalyseItemList items(1);
    // The size is right, so this hand is searched and not refused. Its suit cards lie three apart,
    // honours form no runs, and the pair of 0x34 alone makes no split.
    Counts no_split = counts_of({ 0x01, 0x04, 0x07, 0x11, 0x14, 0x17, 0x21, 0x24, 0x27, 0x31, 0x32, 0x33, 0x34, 0x34 });
    EXPECT_TRUE(logic.AnalyseCard(no_split.data(), nullptr, 0, items));
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(HandSplit, hand_types_of_a_split)
{
    struct Case {
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
        bool peng_peng, dai_yao, jiang_dui;
    };
    // The first hand consists of 2s, 5s and 8s in pengs; a pair of 0x21 costs it IsJiangDui but
    // not IsPengPeng. IsDaiYao holds with a 1 or 9 in each group and in the pair, so 0x27 0x28
    // 0x29 passes and 0x26 0x27 0x28 does not. In the last two rows a run from 0x22 fails both
    // peng tests, while an ACT_BU weave on 0x22 counts like a peng.
    const Case cases[] = {
        { { 0x02, 0x02, 0x02, 0x15, 0x15, 0x15, 0x28, 0x28, 0x28, 0x05, 0x05, 0x05, 0x22, 0x22 }, {}, true, false, true },
        { { 0x02, 0x02, 0x02, 0x15, 0x15, 0x15, 0x28, 0x28, 0x28, 0x05, 0x05, 0x05, 0x21, 0x21 }, {}, true, false, false },
        { { 0x01, 0x02, 0x03, 0x19, 0x19, 0x19, 0x27, 0x28, 0x29, 0x11, 0x11 }, { weave(ACT_PENG, 0x09) }, false, true, false },
        { { 0x01, 0x02, 0x03, 0x19, 0x19, 0x19, 0x26, 0x27, 0x28, 0x11, 0x11 }, { weave(ACT_PENG, 0x09) }, false, false, false },
        { { 0x05, 0x05 }, { weave(ACT_PENG, 0x02), weave(ACT_GANG, 0x15), weave(ACT_PENG, 0x28), weave(ACT_CHI_LEFT, 0x22) }, false, false, false },
        { { 0x05, 0x05 }, { weave(ACT_PENG, 0x02), weave(ACT_GANG, 0x15), weave(ACT_PENG, 0x28), weave(ACT_BU, 0x22) }, true, false, true },
    };
    for (const Case& c : cases) {
        AnalyseItemList items = analyse(c.hand, c.weaves);
        // Each hand has a single split, so items[0] is the one the row describes, and an empty
        // list is never indexed.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(logic.IsPengPeng(items[0]), c.peng_peng);
        EXPECT_EQ(logic.IsDaiYao(items[0]), c.dai_yao);
        EXPECT_EQ(logic.IsJiangDui(items[0]), c.jiang_dui);
    }
}

// The hand does not include the current card, which is passed separately. IsHuaZhu takes no
// current card and judges the hand and the weaves alone.
TEST_F(HandSplit, hand_types_of_a_hand)
{
    struct Case {
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
        uint8_t current;
        uint8_t magic;
        bool qi_xiao_dui, dan_diao, qing_yi_se, hua_zhu;
    };
    // Six pairs and a lone 0x29 become seven pairs with 0x29 but not with 0x28. In the third row
    // 0x09 and the current 0x06 are the odd kinds, and two 0x35 cover them; the fourth row has
    // 0x01, 0x04, 0x06 and 0x09 odd, too many for two.
    const Case cases[] = {
        { { 0x01, 0x01, 0x03, 0x03, 0x05, 0x05, 0x07, 0x07, 0x12, 0x12, 0x24, 0x24, 0x29 }, {}, 0x29, kNoMagic, true, false, false, true },
        { { 0x01, 0x01, 0x03, 0x03, 0x05, 0x05, 0x07, 0x07, 0x12, 0x12, 0x24, 0x24, 0x29 }, {}, 0x28, kNoMagic, false, false, false, true },
        // Four of a kind counts as two pairs; with the wild card each odd entry needs one.
        { { 0x01, 0x01, 0x01, 0x01, 0x05, 0x05, 0x07, 0x07, 0x08, 0x08, 0x09, 0x35, 0x35 }, {}, 0x06, kRedIndex, true, false, true, false },
        { { 0x01, 0x01, 0x01, 0x05, 0x05, 0x07, 0x07, 0x08, 0x08, 0x09, 0x04, 0x35, 0x35 }, {}, 0x06, kRedIndex, false, false, true, false },
        { { 0x01, 0x01, 0x03, 0x03 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x06), weave(ACT_PENG, 0x07) }, 0x19, kNoMagic, false, false, false, false },
        { { 0x01, 0x01, 0x03, 0x03 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x06), weave(ACT_PENG, 0x07) }, 0x03, kNoMagic, false, false, true, false },
        { { 0x17 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x16), weave(ACT_PENG, 0x27), weave(ACT_CHI_LEFT, 0x11) }, 0x17, kNoMagic, false, true, false, true },
        { { 0x17 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x16), weave(ACT_PENG, 0x27), weave(ACT_CHI_LEFT, 0x11) }, 0x18, kNoMagic, false, false, false, true },
        // Magic cards never make the single wait; the one-colour test looks through them, and a
        // current card that is magic fits any colour.
        { { 0x35 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x06), weave(ACT_PENG, 0x07), weave(ACT_CHI_LEFT, 0x01) }, 0x35, kRedIndex, false, false, true, false },
        { { 0x35 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x06), weave(ACT_PENG, 0x07), weave(ACT_CHI_LEFT, 0x01) }, 0x14, kRedIndex, false, false, false, false },
        { { 0x35, 0x06 }, { weave(ACT_PENG, 0x05), weave(ACT_PENG, 0x07), weave(ACT_PENG, 0x08) }, 0x35, kRedIndex, false, false, true, false },
        // A hand of magic cards only takes its colour from the first weave; without one it has none.
        { { 0x35, 0x35 }, {}, 0x35, kRedIndex, true, false, false, false },
        { { 0x31, 0x31, 0x32 }, {}, 0x32, kNoMagic, true, false, true, false },
    };
    for (const Case& c : cases) {
        logic.SetMagicIndex(c.magic);
        Counts counts = counts_of(c.hand);
        const uint8_t n = static_cast<uint8_t>(c.weaves.size());
        // The card is printed in decimal, so 0x29 appears as 41.
        SCOPED_TRACE("current " + std::to_string(c.current));
        EXPECT_EQ(logic.IsQiXiaoDui(counts.data(), c.weaves.data(), n, c.current), c.qi_xiao_dui);
        EXPECT_EQ(logic.IsDanDiao(counts.data(), c.current), c.dan_diao);
        EXPECT_EQ(logic.IsQingYiSe(counts.data(), c.weaves.data(), n, c.current), c.qing_yi_se);
        // True in the rows with cards of all three suits. Weaves count too: the hand with only
        // 0x17 gets its other suits from the weaves on 0x05 and 0x27.
        EXPECT_EQ(logic.IsHuaZhu(counts.data(), c.weaves.data(), n), c.hua_zhu);
    }
}

TEST_F(HandSplit, changsha_waiting_hands)
{
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
        uint8_t magic;
        bool waiting;
    };
    // With these weaves and four 0x05 in hand, only another 0x05 completes the hand, as a peng and
    // a pair. The search must therefore try a card even when all four copies are already held.
    const std::vector<tagWeaveItem> three_pengs { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12), weave(ACT_PENG, 0x13) };
    // An ordinary split needs a 2, 5 or 8 as its pair: 0x11 to 0x14 can only end with a pair of
    // 0x11 or 0x14, so that row is not waiting. All pengs, seven pairs and the single wait on four
    // weaves are free of this rule. So is one colour: 0x08 completes that row with a pair of 0x01
    // and runs from 0x02, 0x03, 0x05 and 0x07.
    const Case cases[] = {
        { "pair of 2/5/8", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x25 }, {}, kNoMagic, true },
        { "pair of 1", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14 }, {}, kNoMagic, false },
        { "only an honour completes", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x31 }, {}, kNoMagic, false },
        { "all pengs", { 0x01, 0x01, 0x01, 0x12, 0x12, 0x12, 0x23, 0x23, 0x23, 0x24, 0x24, 0x27, 0x27 }, {}, kNoMagic, true },
        { "seven pairs", { 0x01, 0x01, 0x03, 0x03, 0x05, 0x05, 0x07, 0x07, 0x12, 0x12, 0x24, 0x24, 0x29 }, {}, kNoMagic, true },
        { "one colour decides alone", { 0x01, 0x01, 0x03, 0x03, 0x05, 0x05, 0x07, 0x07, 0x09, 0x02, 0x04, 0x06, 0x04 }, {}, kNoMagic, true },
        { "single wait on four weaves", { 0x17 }, { weave(ACT_CHI_LEFT, 0x01), weave(ACT_CHI_LEFT, 0x11), weave(ACT_PENG, 0x21), weave(ACT_PENG, 0x03) }, kNoMagic, true },
        { "fifth copy completes", { 0x05, 0x05, 0x05, 0x05 }, three_pengs, kNoMagic, true },
        { "all pengs beside weaves", { 0x05, 0x05, 0x05, 0x07 }, three_pengs, kNoMagic, true },
        { "nothing", { 0x01, 0x04, 0x07, 0x11, 0x14, 0x17, 0x21, 0x24, 0x27, 0x02, 0x15, 0x28, 0x29 }, {}, kNoMagic, false },
        { "wild card pairs with a 2/5/8", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x35 }, {}, kRedIndex, true },
        { "wild card in a run", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x13, 0x35, 0x22 }, {}, kRedIndex, true },
    };
    for (const Case& c : cases) {
        logic.SetMagicIndex(c.magic);
        Counts counts = counts_of(c.hand);
        EXPECT_EQ(logic.isTingCardCS(counts.data(), c.weaves.data(), static_cast<uint8_t>(c.weaves.size())), c.waiting) << c.what;
    }
}

// The hand here includes the card for the gang, so hand and weaves make 14. The gang cards leave
// the hand, the gang counts as a weave, and the rest must be waiting.
TEST_F(HandSplit, changsha_waiting_after_the_gang)
{
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
        uint8_t magic;
        bool waiting;
    };
    // In the first row 0x21 joins its peng, and 0x01 to 0x09 with 0x25 wait for a second 0x25.
    // Magic index 6 is 0x07: without its four copies the third hand still waits for 0x07 in front
    // of 0x08 0x09. This search accepts a concealed gang of the magic card, unlike
    // AnalyseGangCard. The fourth hand is already complete, but without a gang the answer is
    // false.
    const Case cases[] = {
        { "added gang on a peng", { 0x21, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x25 }, { weave(ACT_PENG, 0x21) }, kNoMagic, true },
        { "concealed gang", { 0x13, 0x13, 0x13, 0x13, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x25 }, {}, kNoMagic, true },
        { "concealed gang of the magic card", { 0x07, 0x07, 0x07, 0x07, 0x08, 0x09, 0x16, 0x16, 0x16, 0x17, 0x18, 0x19, 0x25, 0x25 }, {}, 6, true },
        { "no gang to make", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x25, 0x25 }, {}, kNoMagic, false },
        { "a peng card held twice is no added gang", { 0x21, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x21 }, { weave(ACT_PENG, 0x21) }, kNoMagic, false },
    };
    for (const Case& c : cases) {
        logic.SetMagicIndex(c.magic);
        Counts counts = counts_of(c.hand);
        EXPECT_EQ(logic.isGangTingCS(counts.data(), c.weaves.data(), static_cast<uint8_t>(c.weaves.size())), c.waiting) << c.what;
    }
}

TEST_F(HandSplit, hongzhong_winning_cards)
{
    std::vector<uint8_t> every_suit;
    // The expected order is ascending index with 0x35 at the end, because the lists are compared
    // element by element.
    for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i)
        every_suit.push_back(logic.SwitchToCardData(i));
    every_suit.push_back(0x35);

    struct Case {
        const char* what;
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
        std::vector<uint8_t> cards;
    };
    const std::vector<tagWeaveItem> four { weave(ACT_PENG, 0x11), weave(ACT_PENG, 0x12), weave(ACT_CHI_LEFT, 0x21), weave(ACT_GANG, 0x09) };
    // In the first row 0x11 and 0x14 each leave a pair beside a run, and 0x35 can stand for
    // either. In the last row 0x01 0x02 0x03 and 0x11 0x12 0x13 are complete, one 0x35 fills 0x05
    // 0x07 and one pairs with 0x29; the other two form a group with any suit card. Nine scattered
    // cards are too many for four red dragons.
    const Case cases[] = {
        { "two waits", { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14 }, {}, { 0x11, 0x14, 0x35 } },
        { "not waiting", { 0x01, 0x04, 0x07, 0x11, 0x14, 0x17, 0x21, 0x24, 0x27, 0x02, 0x15, 0x28, 0x29 }, {}, {} },
        { "single wait", { 0x07 }, four, { 0x07, 0x35 } },
        { "an honour is never listed", { 0x31 }, four, {} },
        { "a red dragon pair takes anything", { 0x35 }, four, every_suit },
        { "four red dragons", { 0x35, 0x35, 0x35, 0x35, 0x01, 0x05, 0x09, 0x11, 0x15, 0x19, 0x21, 0x25, 0x29 }, {}, {} },
        { "four red dragons near a win", { 0x35, 0x35, 0x35, 0x35, 0x01, 0x02, 0x03, 0x05, 0x07, 0x11, 0x12, 0x13, 0x29 }, {}, every_suit },
    };
    for (const Case& c : cases) {
        // Set to none for each row, so the check after the call proves that getTingCardHZ itself
        // makes the red dragon magic and leaves it so.
        logic.SetMagicIndex(kNoMagic);
        Counts counts = counts_of(c.hand);
        // The old entry must be gone afterwards: this search replaces the list, whereas
        // AnalyseCard appends to it.
        std::vector<uint8_t> cards { 0xEE };
        logic.getTingCardHZ(counts.data(), c.weaves.data(), static_cast<uint8_t>(c.weaves.size()), cards);
        EXPECT_EQ(cards, c.cards) << c.what;
        EXPECT_EQ(logic.GetMagicIndex(), kRedIndex);
    }

    engine::LogCapture capture;
    // The search adds the winning card itself, so a hand without weaves must hold 13 cards.
    // Fourteen are refused with a report, and the list is still emptied.
    Counts fourteen = counts_of({ 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14, 0x14 });
    std::vector<uint8_t> cards { 0xEE };
    logic.getTingCardHZ(fourteen.data(), nullptr, 0, cards);
    EXPECT_TRUE(cards.empty());
    EXPECT_TRUE(capture.contains("getTingCardHZ"));
}
