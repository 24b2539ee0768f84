// Card logic: cards and count vectors, removal and sorting, chi/peng/gang estimates, and the
// rights word. The hand split and the waiting searches are in HandSplitTests.cpp.

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "tests/GameLib/KQMJ/CardTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace KQMJ;
using namespace kqmj_test;

namespace {

// Checks the card logic by calling one shared CGameLogic instance and comparing its results with
// values worked out by hand. Cards travel either as bytes, with the suit in the high nibble and
// the value in the low one, or as a vector holding one count for each of the 34 kinds; the
// conversions link the two forms, and the chi, peng and gang estimates read the counts. The magic
// index is state of the shared instance, so the fixture sets it to none around each test. The
// ChiHuRight tests use objects of their own and need no fixture.
class CardLogic : public testing::Test {
protected:
    void SetUp() override { logic.SetMagicIndex(kNoMagic); }
    // googletest also runs this after an ASSERT has ended a test early, so a magic index set by a
    // failing test cannot leak into later tests that use the same instance.
    void TearDown() override { logic.SetMagicIndex(kNoMagic); }

    CGameLogic& logic { CGameLogic::Instance() };
};

} // namespace

// The sweep collects valid bytes in ascending order, so the position in that list must equal the
// card index. Three suits of nine and seven honours give 3 * 9 + 7 = 34.
TEST_F(CardLogic, valid_cards_are_the_34_kinds_and_map_to_indices_and_back)
{
    std::vector<uint8_t> valid;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int byte = 0; byte < 256; ++byte) {
        if (logic.IsValidCard(static_cast<uint8_t>(byte)))
            valid.push_back(static_cast<uint8_t>(byte));
    }
    // An ASSERT, because the next loop reads one entry for each index and would run past the end
    // of a shorter list.
    ASSERT_EQ(valid.size(), 34u);
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        EXPECT_EQ(logic.SwitchToCardIndex(valid[i]), i);
        EXPECT_EQ(logic.SwitchToCardData(i), valid[i]);
    }
    EXPECT_EQ(valid.front(), 0x01);
    // The suits fill indices 0 to 26, so the honours start at 27 and 0x35 is index 31.
    EXPECT_EQ(valid[27], 0x31);
    EXPECT_EQ(logic.SwitchToCardIndex(CARD_HONG_ZHONG), kRedIndex);
    // The colour is the high nibble plus one: 0x27 gives 2 + 1 = 3 and the honour 0x35 gives 4.
    EXPECT_EQ(logic.GetCardColor(0x27), 3);
    EXPECT_EQ(logic.GetCardValue(0x27), 7);
    EXPECT_EQ(logic.GetCardColor(0x35), 4);
}

TEST_F(CardLogic, out_of_range_cards_and_indices_give_the_empty_result_and_report)
{
    engine::LogCapture capture;
    // 0x00 has no value, 0x38 is one past the last honour and 0x1A has value 10 in a suit that
    // ends at 9. The result MAX_INDEX is one past the last index, so a caller must check it before
    // using it as a subscript.
    EXPECT_EQ(logic.SwitchToCardIndex(0x00), MAX_INDEX);
    EXPECT_EQ(logic.SwitchToCardIndex(0x38), MAX_INDEX);
    EXPECT_EQ(logic.SwitchToCardIndex(0x1A), MAX_INDEX);
    EXPECT_EQ(logic.SwitchToCardData(34), 0);
    // Three failed card lookups and one failed index lookup; the common prefix counts both
    // functions.
    EXPECT_EQ(capture.count("function:Switch"), 4u);

    // A hand with a bad card counts as nothing at all.
    const uint8_t cards[] = { 0x01, 0x02, 0x40 };
    uint8_t counts[MAX_INDEX];
    // Filled with 7 so that the zeros checked below can only come from the call, which clears the
    // vector even when it refuses the hand.
    std::memset(counts, 7, sizeof counts);
    EXPECT_EQ(logic.SwitchToCardIndex(cards, 3, counts), 0);
    EXPECT_TRUE(std::all_of(counts, counts + MAX_INDEX, [](uint8_t c) { return c == 0; }));

    // The last index is 33, so 35 is replaced by the value for no magic card instead of being
    // stored.
    logic.SetMagicIndex(35);
    EXPECT_EQ(logic.GetMagicIndex(), kNoMagic);
    EXPECT_TRUE(capture.contains("SetMagicIndex"));
}

TEST_F(CardLogic, magic_card_needs_a_magic_index)
{
    EXPECT_FALSE(logic.IsMagicCard(0x35));
    logic.SetMagicIndex(kRedIndex);
    EXPECT_TRUE(logic.IsMagicCard(0x35));
    EXPECT_FALSE(logic.IsMagicCard(0x34));
    EXPECT_FALSE(logic.IsMagicCard(0x00));
}

// A count vector keeps no order, so cards come back by ascending index. Once index 31 is magic,
// both 0x35 move to the front and the other four stay ascending.
TEST_F(CardLogic, count_vector_to_cards_puts_magic_cards_first)
{
    const uint8_t hand[] = { 0x35, 0x11, 0x01, 0x35, 0x09, 0x31 };
    uint8_t counts[MAX_INDEX];
    ASSERT_EQ(logic.SwitchToCardIndex(hand, 6, counts), 6);
    EXPECT_EQ(logic.GetCardCount(counts), 6);

    uint8_t cards[MAX_COUNT] = {};
    ASSERT_EQ(logic.SwitchToCardData(counts, cards), 6);
    EXPECT_EQ(std::vector<uint8_t>(cards, cards + 6), (std::vector<uint8_t> { 0x01, 0x09, 0x11, 0x31, 0x35, 0x35 }));

    logic.SetMagicIndex(kRedIndex);
    ASSERT_EQ(logic.SwitchToCardData(counts, cards), 6);
    EXPECT_EQ(std::vector<uint8_t>(cards, cards + 6), (std::vector<uint8_t> { 0x35, 0x35, 0x01, 0x09, 0x11, 0x31 }));
}

TEST_F(CardLogic, count_vector_of_more_than_14_cards_writes_nothing)
{
    engine::LogCapture capture;
    // Four copies each of 0x01, 0x02 and 0x03 and three of 0x04 make 15 cards.
    Counts counts = counts_of({ 0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x04, 0x04 });
    uint8_t cards[MAX_COUNT];
    // 0xEE is not a card, so any byte written before the refusal would show up.
    std::memset(cards, 0xEE, sizeof cards);
    EXPECT_EQ(logic.SwitchToCardData(counts.data(), cards), 0);
    EXPECT_TRUE(std::all_of(cards, cards + MAX_COUNT, [](uint8_t c) { return c == 0xEE; }));
    EXPECT_TRUE(capture.contains("more than 14 cards"));

    // The count itself saturates instead of wrapping round to a small hand.
    Counts full;
    // 34 entries of 200 add up to 6800, which would read as 144 if cut to one byte.
    full.entries.fill(200);
    EXPECT_EQ(logic.GetCardCount(full.data()), 255);
}

TEST_F(CardLogic, removing_cards_from_a_count_vector_is_all_or_nothing)
{
    engine::LogCapture capture;
    Counts counts = counts_of({ 0x01, 0x02, 0x02, 0x13 });
    EXPECT_TRUE(logic.RemoveCard(counts.data(), 0x02));
    EXPECT_EQ(counts[1], 1);
    EXPECT_FALSE(logic.RemoveCard(counts.data(), 0x05));

    const uint8_t present[] = { 0x01, 0x02 };
    const uint8_t partly[] = { 0x13, 0x02, 0x02 };
    // One 0x02 is left at this point and the list asks for two. The call must fail as a whole,
    // with 0x13 and the one 0x02 still in the vector.
    EXPECT_FALSE(logic.RemoveCard(counts.data(), partly, 3));
    EXPECT_EQ(counts.entries, counts_of({ 0x01, 0x02, 0x13 }).entries);
    EXPECT_TRUE(logic.RemoveCard(counts.data(), present, 2));
    EXPECT_EQ(counts.entries, counts_of({ 0x13 }).entries);
    // One report for the single 0x05 and one for the whole refused list.
    EXPECT_EQ(capture.count("card not in hand"), 2u);
}

// The array keeps its length: the remaining cards close up in their old order and the freed places
// at the end become 0x00. That filler is not a card, so asking to remove 0x00 fails.
TEST_F(CardLogic, removing_cards_from_a_card_array_packs_the_rest_to_the_front)
{
    struct Case {
        std::vector<uint8_t> hand;
        std::vector<uint8_t> remove;
        bool removed;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        { { 0x01, 0x05, 0x05, 0x09 }, { 0x05 }, true, { 0x01, 0x05, 0x09, 0x00 } },
        { { 0x01, 0x05, 0x05, 0x09 }, { 0x05, 0x05, 0x01 }, true, { 0x09, 0x00, 0x00, 0x00 } },
        { { 0x01, 0x05, 0x05, 0x09 }, { 0x05, 0x05, 0x05 }, false, { 0x01, 0x05, 0x05, 0x09 } },
        { { 0x01, 0x05 }, { 0x00 }, false, { 0x01, 0x05 } },
    };
    engine::LogCapture capture;
    for (const Case& c : cases) {
        // A copy, because the call edits the array in place and the table is const.
        std::vector<uint8_t> hand = c.hand;
        EXPECT_EQ(logic.RemoveValueCard(hand.data(), static_cast<uint8_t>(hand.size()), c.remove.data(),
                                        static_cast<uint8_t>(c.remove.size())),
                  c.removed);
        EXPECT_EQ(hand, c.after);
    }

    std::vector<uint8_t> hand = { 0x21, 0x07, 0x21, 0x21, 0x08 };
    logic.RemoveValueCardAll(hand.data(), 5, 0x21);
    EXPECT_EQ(hand, (std::vector<uint8_t> { 0x07, 0x08, 0, 0, 0 }));
    // The length passed is still 5, so the call also has to cope with the zeros left by the
    // removal before it.
    logic.RemoveValueCardOne(hand.data(), 5, 0x08);
    EXPECT_EQ(hand, (std::vector<uint8_t> { 0x07, 0, 0, 0, 0 }));

    // Longer than a hand: refused, never copied into the 14-card work area.
    std::vector<uint8_t> long_hand(15, 0x01);
    const uint8_t one = 0x01;
    EXPECT_FALSE(logic.RemoveValueCard(long_hand.data(), 15, &one, 1));
    EXPECT_EQ(long_hand, std::vector<uint8_t>(15, 0x01));
}

// This is not plain byte order: 0x31 goes ahead of 0x05 although its byte is larger. An empty list
// and a list of 15 return false, and the 15 cards stay as they were.
TEST_F(CardLogic, sorting_puts_honours_before_the_suits)
{
    struct Case {
        std::vector<uint8_t> cards;
        bool sorted;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        { { 0x05, 0x31, 0x12 }, true, { 0x31, 0x05, 0x12 } },
        { { 0x29, 0x35, 0x01, 0x37, 0x11, 0x31, 0x01 }, true, { 0x31, 0x35, 0x37, 0x01, 0x01, 0x11, 0x29 } },
        { { 0x07 }, true, { 0x07 } },
        { {}, false, {} },
        { std::vector<uint8_t>(15, 0x03), false, std::vector<uint8_t>(15, 0x03) },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cards = c.cards;
        EXPECT_EQ(logic.SortCardList(cards.data(), static_cast<uint8_t>(cards.size())), c.sorted);
        EXPECT_EQ(cards, c.after);
    }
}

// The kind tells where the centre card sits in the run, and the centre is written first. With
// 0x13, left gives 0x13 0x14 0x15, but right gives 0x13 0x12 0x11, so the cards are not always
// ascending.
TEST_F(CardLogic, weave_cards_by_kind_reading_the_kind_as_one_byte)
{
    struct Case {
        uint32_t kind;
        uint8_t center;
        std::vector<uint8_t> cards;
    };
    // Reading one byte of the kind drops ACT_BU: alone it yields no cards, and combined with
    // ACT_PENG it reads as a peng.
    const Case cases[] = {
        { ACT_CHI_LEFT, 0x13, { 0x13, 0x14, 0x15 } },
        { ACT_CHI_CENTER, 0x13, { 0x13, 0x12, 0x14 } },
        { ACT_CHI_RIGHT, 0x13, { 0x13, 0x12, 0x11 } },
        { ACT_PENG, 0x31, { 0x31, 0x31, 0x31 } },
        { ACT_GANG, 0x09, { 0x09, 0x09, 0x09, 0x09 } },
        { ACT_BU, 0x09, {} },
        { ACT_CS_GANG, 0x09, {} },
        { ACT_BU | ACT_PENG, 0x22, { 0x22, 0x22, 0x22 } },
        { ACT_HU, 0x22, {} },
    };
    for (const Case& c : cases) {
        uint8_t cards[4] = {};
        uint8_t n = logic.GetWeaveCard(c.kind, c.center, cards);
        EXPECT_EQ(std::vector<uint8_t>(cards, cards + n), c.cards) << "kind " << c.kind;
    }
}

// A mask takes the rank of its strongest action, so hu with peng gives 4 and gang with chi gives
// 3.
TEST_F(CardLogic, action_rank)
{
    EXPECT_EQ(logic.GetUserActionRank(ACT_HU | ACT_PENG), 4);
    EXPECT_EQ(logic.GetUserActionRank(ACT_GANG | ACT_CHI_LEFT), 3);
    EXPECT_EQ(logic.GetUserActionRank(ACT_PENG), 2);
    EXPECT_EQ(logic.GetUserActionRank(ACT_CHI_RIGHT), 1);
    EXPECT_EQ(logic.GetUserActionRank(ACT_BU | ACT_CS_GANG | ACT_HU_ALT), 0);
    EXPECT_EQ(logic.GetChiHuActionRank(CChiHuRight {}), 0);
}

TEST_F(CardLogic, chi_positions_stay_inside_the_suit_and_avoid_the_magic_card)
{
    struct Case {
        // An initializer_list only refers to its cards. They live as long as the table because the
        // rows are initialized in place; rows copied into a vector would be left pointing at dead
        // arrays.
        std::initializer_list<uint8_t> hand;
        uint8_t card;
        uint8_t magic;
        uint32_t mask;
    };
    // Indices 7, 8 and 9 are neighbours but stand for 0x08, 0x09 and 0x11, so 0x11 gets no chi
    // from them. Magic index 4 is 0x05: for card 0x04 it rules out left (0x05 0x06) and centre
    // (0x03 0x05) and leaves right (0x02 0x03).
    const Case cases[] = {
        { { 0x16, 0x17 }, 0x18, kNoMagic, ACT_CHI_RIGHT },
        { { 0x16, 0x17, 0x19 }, 0x18, kNoMagic, ACT_CHI_RIGHT | ACT_CHI_CENTER },
        { { 0x17, 0x18, 0x11, 0x12 }, 0x19, kNoMagic, ACT_CHI_RIGHT },
        { { 0x02, 0x03, 0x04, 0x05 }, 0x03, kNoMagic, ACT_CHI_LEFT | ACT_CHI_CENTER },
        { { 0x02, 0x03 }, 0x01, kNoMagic, ACT_CHI_LEFT },
        { { 0x08, 0x09 }, 0x11, kNoMagic, ACT_NULL },
        { { 0x32, 0x33 }, 0x31, kNoMagic, ACT_NULL },
        { { 0x05, 0x06 }, 0x04, 4, ACT_NULL },
        { { 0x02, 0x03, 0x05, 0x06 }, 0x04, 4, ACT_CHI_RIGHT },
        { { 0x02, 0x03, 0x05, 0x06 }, 0x04, 2, ACT_CHI_LEFT },
        { { 0x02, 0x03, 0x35 }, 0x35, kRedIndex, ACT_NULL },
        { { 0x02, 0x03, 0x05, 0x06 }, 0x04, kNoMagic, ACT_CHI_LEFT | ACT_CHI_CENTER | ACT_CHI_RIGHT },
    };
    for (const Case& c : cases) {
        logic.SetMagicIndex(c.magic);
        Counts counts = counts_of(c.hand);
        EXPECT_EQ(logic.EstimateEatCard(counts.data(), c.card), c.mask) << "card " << int(c.card);
    }
    // 0x19 as the lowest or middle card would leave the suit.
    Counts all_of_suit = counts_of({ 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19 });
    // The last row left no magic index set, so only the end of the suit limits the result: the
    // index after 0x19 belongs to 0x21.
    EXPECT_EQ(logic.EstimateEatCard(all_of_suit.data(), 0x19) & (ACT_CHI_LEFT | ACT_CHI_CENTER), 0u);
}

TEST_F(CardLogic, peng_and_gang_on_a_card_never_take_the_magic_card)
{
    // The offered card completes the group, so a peng needs two copies in hand and a gang three.
    Counts counts = counts_of({ 0x05, 0x05, 0x07, 0x07, 0x07, 0x35, 0x35, 0x35 });
    EXPECT_EQ(logic.EstimatePengCard(counts.data(), 0x05), ACT_PENG);
    EXPECT_EQ(logic.EstimatePengCard(counts.data(), 0x06), ACT_NULL);
    EXPECT_EQ(logic.EstimateGangCard(counts.data(), 0x05), ACT_NULL);
    EXPECT_EQ(logic.EstimateGangCard(counts.data(), 0x07), ACT_GANG);
    EXPECT_EQ(logic.EstimateGangCard(counts.data(), 0x35), ACT_GANG);
    logic.SetMagicIndex(kRedIndex);
    EXPECT_EQ(logic.EstimatePengCard(counts.data(), 0x35), ACT_NULL);
    EXPECT_EQ(logic.EstimateGangCard(counts.data(), 0x35), ACT_NULL);
}

// Concealed gangs, with four copies in hand, come first by ascending index, and cards that extend
// a peng weave follow. The second row gives 0x01, 0x12 and then 0x31; 0x03 adds nothing because
// its weave is a chi.
TEST_F(CardLogic, gang_search_finds_concealed_then_added_gangs_and_stops_at_four)
{
    struct Case {
        std::initializer_list<uint8_t> hand;
        std::vector<tagWeaveItem> weaves;
        uint8_t magic;
        uint32_t mask;
        std::vector<uint8_t> cards;
    };
    const Case cases[] = {
        { { 0x02, 0x02, 0x02, 0x03 }, {}, kNoMagic, ACT_NULL, {} },
        { { 0x12, 0x12, 0x12, 0x12, 0x03, 0x01, 0x01, 0x01, 0x01, 0x31 }, { weave(ACT_PENG, 0x31), weave(ACT_CHI_LEFT, 0x03) },
          kNoMagic, ACT_GANG, { 0x01, 0x12, 0x31 } },
        // Magic cards never make a concealed gang; a peng needs its fourth card held exactly once.
        { { 0x35, 0x35, 0x35, 0x35, 0x07, 0x07 }, { weave(ACT_PENG, 0x07) }, kRedIndex, ACT_NULL, {} },
        { { 0x35, 0x35, 0x35, 0x35, 0x07 }, { weave(ACT_PENG, 0x07), weave(ACT_GANG, 0x07) }, kNoMagic, ACT_GANG, { 0x35, 0x07 } },
        // Five candidates (beyond any legal hand): the result holds four.
        { { 0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x04, 0x04, 0x04, 0x05 },
          { weave(ACT_PENG, 0x05) }, kNoMagic, ACT_GANG, { 0x01, 0x02, 0x03, 0x04 } },
    };
    for (const Case& c : cases) {
        logic.SetMagicIndex(c.magic);
        Counts counts = counts_of(c.hand);
        tagGangCardResult result;
        // Filled with 0x5A so that the call has to set every byte itself. The memcmp below
        // compares this record with one that started as zeros and would catch a byte left over.
        std::memset(&result, 0x5A, sizeof result);
        EXPECT_EQ(logic.AnalyseGangCard(counts.data(), c.weaves.data(), static_cast<uint8_t>(c.weaves.size()), result), c.mask);
        EXPECT_EQ(std::vector<uint8_t>(result.cards, result.cards + result.cardCount), c.cards);
        EXPECT_TRUE(std::all_of(result.cards + result.cardCount, result.cards + 4, [](uint8_t b) { return b == 0; }));

        // The wire weave record gives the same answer.
        std::vector<CMD_WeaveItem> wire;
        for (const tagWeaveItem& w : c.weaves)
            wire.push_back(CMD_WeaveItem { w.weaveKind, w.centerCard, w.isPublic, w.provideChair });
        tagGangCardResult wire_result {};
        EXPECT_EQ(logic.AnalyseGangCard(counts.data(), wire.data(), static_cast<uint8_t>(wire.size()), wire_result), c.mask);
        EXPECT_EQ(std::memcmp(&wire_result, &result, sizeof result), 0);
    }
}

TEST_F(CardLogic, shuffle_deals_a_permutation_of_the_wall)
{
    uint8_t cards[MAX_REPERTORY];
    logic.RandCardData(cards, MAX_REPERTORY);
    std::vector<uint8_t> dealt(cards, cards + MAX_REPERTORY);
    std::vector<uint8_t> wall(CGameLogic::m_cbCardDataArray, CGameLogic::m_cbCardDataArray + MAX_REPERTORY);
    // The dealt order is random, so both lists are sorted; equality then means that no card was
    // lost or doubled.
    std::sort(dealt.begin(), dealt.end());
    std::sort(wall.begin(), wall.end());
    EXPECT_EQ(dealt, wall);
    EXPECT_EQ(std::count(wall.begin(), wall.end(), 0x35), 0);

    engine::LogCapture capture;
    // One card more than the wall holds, which is refused with the buffer left at its zeros.
    uint8_t too_many[MAX_REPERTORY + 1];
    std::memset(too_many, 0, sizeof too_many);
    logic.RandCardData(too_many, MAX_REPERTORY + 1);
    EXPECT_TRUE(std::all_of(too_many, too_many + sizeof too_many, [](uint8_t c) { return c == 0; }));
    EXPECT_TRUE(capture.contains("RandCardData"));
}

TEST(ChiHuRight, a_right_read_from_the_wire_tests_bit_by_bit)
{
    // 0x4000 is bit 14. 0x0003C000 also sets bits 15 to 17, and 0x0FFFBFFF sets the low 28 bits
    // except bit 14, so neighbouring bits must not affect the answer.
    for (uint32_t word : { 0x00000000u, 0x00004000u, 0x00004001u, 0x0003C000u, 0xF0004000u, 0x0FFFBFFFu }) {
        CChiHuRight right;
        ASSERT_TRUE(right.SetRightData(&word, 1));
        EXPECT_EQ(!(right & 0x4000).IsEmpty(), (word & 0x4000) != 0) << std::hex << word;
        EXPECT_EQ(right.IsEmpty(), word == 0);
        uint32_t out = 0;
        EXPECT_EQ(right.GetRightData(&out, 1), 1);
        EXPECT_EQ(out, word);
    }
}

TEST(ChiHuRight, rights_with_a_word_selector_are_rejected)
{
    CChiHuRight right;
    right |= 0x8000;
    right |= 0x10000000 | 0x4000; // names a word that does not exist
    EXPECT_TRUE((right & 0x4000).IsEmpty());
    EXPECT_FALSE((right & 0x8000).IsEmpty());

    // The complement of a right clears that right; other values leave the word alone.
    right |= 0x4000;
    // ~0x8000 has its top four bits set as well, yet it is taken as a complement and not refused
    // as a word selector.
    right &= ~0x8000u;
    EXPECT_TRUE((right & 0x8000).IsEmpty());
    EXPECT_FALSE((right & 0x4000).IsEmpty());
    right &= 0x30000000;
    EXPECT_FALSE((right & 0x4000).IsEmpty());
    // A plain right intersects: the word holds only 0x4000 here, so nothing is left.
    right &= 0x20000;
    EXPECT_TRUE(right.IsEmpty());

    right = 0x20000;
    EXPECT_FALSE((right & 0x20000).IsEmpty());
    right = ~0x4000u; // stores the right itself
    uint32_t word = 0;
    right.GetRightData(&word, 1);
    EXPECT_EQ(word, 0x4000u);
    // Assigning a value with a word selector changes nothing, so the word keeps 0x4000.
    right = 0x50000000;
    right.GetRightData(&word, 1);
    EXPECT_EQ(word, 0x4000u);

    const CChiHuRight fixed = right;
    EXPECT_FALSE(((fixed | 0x8000) & 0x8000).IsEmpty());
    EXPECT_EQ(right.GetRightData(&word, 0), 0);
    // One word is stored, so two are refused. Zero words need no data pointer and empty the right.
    EXPECT_FALSE(right.SetRightData(&word, 2));
    EXPECT_TRUE(right.SetRightData(nullptr, 0));
    EXPECT_TRUE(right.IsEmpty());
    right = 0x4000;
    right.SetEmpty();
    EXPECT_TRUE(right.IsEmpty());
}
