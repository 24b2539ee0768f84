// Winning shapes and their right bits, small-hu rights and the CS gang's waiting test, as tables
// of hands (all decided by the module's card logic).

#include "TableFixtures.h"

#include "server/game/rules/HandEval.h"

#include <gtest/gtest.h>

namespace kqmj::rules::testing {
namespace {

using namespace KQMJ;

// Builds a hand from its concealed tiles and its open groups. Groups are not in the tile counts,
// so a full hand has three concealed tiles fewer for each: 14 with none, 2 with four groups. A
// tile that hand_add refuses fails the test, so a mistyped row does not pass unnoticed.
Hand hand_of(std::initializer_list<uint8_t> tiles, std::initializer_list<tagWeaveItem> weaves = {})
{
    Hand hand;
    for (uint8_t t : tiles)
        EXPECT_TRUE(hand_add(hand, t));
    for (const auto& w : weaves)
        hand.weaves[hand.weave_count++] = w;
    return hand;
}

tagWeaveItem peng(uint8_t card)
{
    return { ACT_PENG, card, 1, 1 };
}
// The group is named by its lowest tile: chi(0x21) stands for 0x21, 0x22, 0x23.
tagWeaveItem chi(uint8_t lowest)
{
    return { ACT_CHI_LEFT, lowest, 1, 1 };
}

struct WinCase {
    const char* name;
    Hand hand; // 14 tiles with the groups, the winning tile among them
    // Already counted in `hand`; it tells the check which tile completed it and must not be added
    // again.
    uint8_t card;
    // Whether the tile was drawn or discarded can decide the result for the very same tiles.
    WinContext context;
    bool wins;
    // The whole mask is compared, so a right too many fails as well as one missing; rows that do
    // not win expect 0.
    uint32_t rights;
};

void expect_cases(Variant variant, const std::vector<WinCase>& cases)
{
    HandEval eval(variant);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WinCheck check = eval.check_win(c.hand, c.card, c.context);
        EXPECT_EQ(v(check.wins), c.wins);
        EXPECT_EQ(v(check.rights), c.rights);
    }
}

// In a tile code the high digit is the suit and the low digit the rank. The first two rows differ
// only in the pair: 0x15 has rank 5 and wins, 0x13 has rank 3 and does not. A special shape lifts
// that need, as the pairs of 0x09 and 0x19 show. The 2/5/8 row needs no groups at all, for its
// 0x25 and 0x28 stand alone. Two open 0x03 on four groups win on a discard, but self-drawn they
// count as an ordinary hand and fail on the pair.
TEST(ChangshaWins, shapes_and_their_rights)
{
    expect_cases(Variant::Changsha,
        {
            { "ordinary hand with a 2/5/8 pair",
                hand_of({ 0x01, 0x02, 0x03, 0x14, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x15, 0x15 }), 0x08,
                WinContext::SelfDrawn, true, right::PingHu },
            { "ordinary hand whose pair is not 2/5/8",
                hand_of({ 0x01, 0x02, 0x03, 0x14, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x13, 0x13 }), 0x08,
                WinContext::Discard, false, 0 },
            { "all pengs need no 2/5/8 pair",
                hand_of({ 0x01, 0x01, 0x01, 0x13, 0x13, 0x13, 0x27, 0x27, 0x27, 0x09, 0x09 }, { peng(0x16) }), 0x09,
                WinContext::Discard, true, right::PengPengHu },
            { "every tile 2/5/8",
                hand_of({ 0x02, 0x02, 0x05, 0x05, 0x08, 0x08, 0x12, 0x12, 0x15, 0x15, 0x18, 0x18, 0x25, 0x28 }), 0x28,
                WinContext::SelfDrawn, true, right::JiangJiangHu },
            { "one colour",
                hand_of({ 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x17, 0x17, 0x19, 0x19 }, { chi(0x11) }), 0x19,
                WinContext::Discard, true, right::QingYiSe },
            { "seven pairs",
                hand_of({ 0x01, 0x01, 0x03, 0x03, 0x14, 0x14, 0x16, 0x16, 0x21, 0x21, 0x27, 0x27, 0x29, 0x29 }), 0x29,
                WinContext::Discard, true, right::QiXiaoDui },
            { "seven pairs holding a four",
                hand_of({ 0x01, 0x01, 0x01, 0x01, 0x14, 0x14, 0x16, 0x16, 0x21, 0x21, 0x27, 0x27, 0x29, 0x29 }), 0x29,
                WinContext::SelfDrawn, true, right::HaoHuaQiXiaoDui },
            { "single wait on four groups, on a discard",
                hand_of({ 0x03, 0x03 }, { peng(0x11), chi(0x21), peng(0x07), chi(0x14) }), 0x03, WinContext::Discard,
                true, right::QuanQiuRen },
            { "single wait on four groups, self-drawn, needs the 2/5/8 pair",
                hand_of({ 0x03, 0x03 }, { peng(0x11), chi(0x21), peng(0x07), chi(0x14) }), 0x03, WinContext::SelfDrawn,
                false, 0 },
            { "one colour and all pengs together",
                hand_of({ 0x21, 0x21, 0x21, 0x23, 0x23, 0x23, 0x26, 0x26, 0x26, 0x29, 0x29 }, { peng(0x24) }), 0x29,
                WinContext::SelfDrawn, true, right::PengPengHu | right::QingYiSe },
            { "no shape",
                hand_of({ 0x01, 0x04, 0x07, 0x12, 0x15, 0x18, 0x23, 0x26, 0x29, 0x02, 0x13, 0x24, 0x09, 0x09 }), 0x09,
                WinContext::SelfDrawn, false, 0 },
        });
}

// In the first row 0x35 stands for 0x03 and ends the run 0x01, 0x02; in the seven pairs it is the
// partner of 0x29. Here the special rights come on top of PingHu, whereas the Changsha seven pairs
// carry their own bit alone. Four red dragons win with ten loose tiles beside them, one does not.
// The row without a 2/5/8 pair has the same tiles that Changsha turns down.
TEST(HongzhongWins, red_dragons_are_wild)
{
    expect_cases(Variant::Hongzhong,
        {
            { "a red dragon fills a run",
                hand_of({ 0x01, 0x02, 0x35, 0x14, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x13, 0x13 }), 0x13,
                WinContext::SelfDrawn, true, right::PingHu },
            { "two red dragons as the pair",
                hand_of({ 0x01, 0x02, 0x03, 0x14, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x35, 0x35 }), 0x35,
                WinContext::SelfDrawn, true, right::PingHu },
            { "seven pairs with a red dragon",
                hand_of({ 0x01, 0x01, 0x03, 0x03, 0x14, 0x14, 0x16, 0x16, 0x21, 0x21, 0x27, 0x27, 0x29, 0x35 }), 0x29,
                WinContext::SelfDrawn, true, right::PingHu | right::QiXiaoDui },
            { "four red dragons win at once",
                hand_of({ 0x35, 0x35, 0x35, 0x35, 0x01, 0x04, 0x07, 0x12, 0x15, 0x18, 0x23, 0x26, 0x29, 0x09 }), 0x35,
                WinContext::SelfDrawn, true, right::PingHu | right::SiHongZhong },
            { "no 2/5/8 pair is needed",
                hand_of({ 0x01, 0x02, 0x03, 0x14, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x13, 0x13 }), 0x13,
                WinContext::Discard, true, right::PingHu },
            { "no shape",
                hand_of({ 0x01, 0x04, 0x07, 0x12, 0x15, 0x18, 0x23, 0x26, 0x29, 0x02, 0x13, 0x24, 0x09, 0x35 }), 0x35,
                WinContext::SelfDrawn, false, 0 },
        });
    // Two held would be enough to peng an ordinary tile; the wild tile cannot be claimed that way.
    EXPECT_FALSE(HandEval(Variant::Hongzhong).can_peng(hand_of({ 0x35, 0x35, 0x01 }), 0x35));
}

// These are hands of 13 tiles, before any draw. The rights add up, and one set of tiles may serve
// several: in the last row the four 0x01 give DaSiXi and also count as a triplet beside the three
// 0x13 for LiuLiuShun. Its ranks are only 1, 3, 4, 6, 7 and 9, and no tile of the 0x2_ suit is
// there, which gives the other two.
TEST(ChangshaSmallHu, rights_of_opening_hands)
{
    struct Case {
        const char* name;
        Hand hand;
        uint32_t rights;
    } cases[] = {
        { "none", hand_of({ 0x01, 0x02, 0x03, 0x14, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x13 }), 0 },
        { "four of a kind", hand_of({ 0x02, 0x02, 0x02, 0x02, 0x15, 0x16, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x13 }),
            right::DaSiXi },
        { "no 2/5/8", hand_of({ 0x01, 0x03, 0x04, 0x14, 0x16, 0x17, 0x27, 0x26, 0x29, 0x06, 0x07, 0x09, 0x13 }),
            right::BanBanHu },
        { "a suit missing", hand_of({ 0x01, 0x02, 0x03, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x06, 0x07, 0x08, 0x13 }),
            right::QueYiSe },
        { "two triplets", hand_of({ 0x01, 0x01, 0x01, 0x14, 0x14, 0x14, 0x27, 0x28, 0x29, 0x06, 0x07, 0x08, 0x15 }),
            right::LiuLiuShun },
        { "several at once", hand_of({ 0x01, 0x01, 0x01, 0x01, 0x13, 0x13, 0x13, 0x14, 0x16, 0x17, 0x19, 0x03, 0x04 }),
            right::DaSiXi | right::BanBanHu | right::QueYiSe | right::LiuLiuShun },
    };
    HandEval eval(Variant::Changsha);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eval.small_hu_rights(c.hand), c.rights);
    }
    // Row 1 is the four of a kind, which has a right in Changsha, so the 0 here comes from the
    // variant and not from the hand. Keep that row in its place when adding others.
    EXPECT_EQ(HandEval(Variant::Hongzhong).small_hu_rights(cases[1].hand), 0u);
}

TEST(ChangshaGang, cs_gang_needs_the_hand_still_waiting)
{
    HandEval eval(Variant::Changsha);
    // Four 0x07 beside a waiting rest (pair 0x15 and a run to finish).
    Hand waiting = hand_of({ 0x07, 0x07, 0x07, 0x07, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x15, 0x15, 0x26, 0x27 });
    // With the four 0x07 laid aside ten tiles remain: two runs, the pair of 0x15, and 0x26, 0x27,
    // which wait on 0x25 or 0x28.
    EXPECT_TRUE(eval.waiting_after_gang(waiting, 0x07, false));
    // The same four beside loose tiles.
    Hand loose = hand_of({ 0x07, 0x07, 0x07, 0x07, 0x11, 0x14, 0x17, 0x21, 0x24, 0x29, 0x02, 0x15, 0x26, 0x19 });
    EXPECT_FALSE(eval.waiting_after_gang(loose, 0x07, false));
    // Three held plus the discard.
    Hand three = hand_of({ 0x07, 0x07, 0x07, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x15, 0x15, 0x26, 0x27 });
    // The last argument says that the fourth tile is the discard and not in the hand. The three
    // held tiles go and the rest is the same waiting ten as above.
    EXPECT_TRUE(eval.waiting_after_gang(three, 0x07, true));
    // Without the discard only three 0x07 are there, so there is no gang to make, however well the
    // rest is waiting.
    EXPECT_FALSE(eval.waiting_after_gang(three, 0x07, false));
}

} // namespace
} // namespace kqmj::rules::testing
