// The fast hand split against the literal combination enumeration: identical items in identical
// order, identical waiting results, on seeded corpora of random, red-dragon-heavy and weave hands.

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "bench/cards/HandCorpus.h"
#include "bench/cards/LiteralSplit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <cstring>
#include <string>

using namespace KQMJ;
using kqmj_bench::CorpusHand;
using kqmj_bench::CorpusRecipe;
using kqmj_bench::HandShape;

namespace {

// Hand index 31 is printed by describe as card 35, since 31 / 9 = 3 and 31 % 9 + 1 = 5. The
// corpora with red cards in play pass it as the magic index, while those built without red use
// MAX_INDEX or a suit card. The magic index lives in the shared CGameLogic instance, so the split
// and CS tests set it again for their own corpus before they compare anything.
constexpr uint8_t kRed = 31;

// Builds the failure text from which a hand can be rebuilt by hand: the magic index, one code per
// card held, then the weaves. A card held three times is printed three times, in index order.
std::string describe(const CorpusHand& hand, uint8_t magic)
{
    std::string text = "magic " + std::to_string(magic) + " hand";
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        for (uint8_t n = 0; n < hand.counts[i]; ++n) {
            char card[8];
            // The index becomes a suit nibble and a value from 1 to 9: index 4 prints as 05, index
            // 13 as 15.
            std::snprintf(card, sizeof card, " %02x", ((i / 9) << 4) | (i % 9 + 1));
            text += card;
        }
    }
    text += " weaves";
    // Weaves are printed in decimal as kind/centre card, unlike the hexadecimal cards before them,
    // so a centre card 0x15 shows as 21.
    for (uint8_t w = 0; w < hand.weave_count; ++w)
        text += " " + std::to_string(hand.weaves[w].weaveKind) + "/" + std::to_string(hand.weaves[w].centerCard);
    return text;
}

// Compares member by member, so padding between members cannot cause a false difference. The
// arrays are compared over their full size, which means both splits must also agree on the bytes
// of slots that an item does not use.
bool same_item(const tagAnalyseItem& a, const tagAnalyseItem& b)
{
    return a.eyeCard == b.eyeCard && a.magicEye == b.magicEye
        && std::memcmp(a.weaveKinds, b.weaveKinds, sizeof a.weaveKinds) == 0
        && std::memcmp(a.centerCards, b.centerCards, sizeof a.centerCards) == 0
        && std::memcmp(a.weaveCards, b.weaveCards, sizeof a.weaveCards) == 0
        && std::memcmp(a.magicStandIns, b.magicStandIns, sizeof a.magicStandIns) == 0;
}

// One named corpus of a parameterised suite. The name becomes the test's suffix, so it must be
// unique within its suite and hold only characters allowed in a test name.
struct SplitCorpus {
    const char* name;
    CorpusRecipe recipe;
    // Index of the magic card. MAX_INDEX is one past the last index a hand can hold, so with it no
    // card of the hand is magic.
    uint8_t magic;
};

// Test names show the corpus, not the bytes of its description.
void PrintTo(const SplitCorpus& corpus, std::ostream* os)
{
    *os << corpus.name;
}

// An empty fixture: each check needs a type of its own so that it can be instantiated with its own
// list of corpora.
class AnalyseCardMatchesLiteral : public testing::TestWithParam<SplitCorpus> {};

} // namespace

// Both splits get the same hand and the same logic object, and are then compared in three steps:
// return value, number of items, and each item at its position. An item found by both but at
// another position is a failure.
TEST_P(AnalyseCardMatchesLiteral, items_and_their_order)
{
    const SplitCorpus& corpus = GetParam();
    CGameLogic& logic = CGameLogic::Instance();
    // The logic is one shared instance, so a magic index left by an earlier corpus would still
    // apply here.
    logic.SetMagicIndex(corpus.magic);
    size_t total_items = 0;
    for (const CorpusHand& hand : kqmj_bench::make_corpus(corpus.recipe)) {
        // Both lists are new for each hand, so no item of the previous hand can enter the
        // comparison.
        AnalyseItemList fast, literal;
        bool fast_ok = logic.AnalyseCard(hand.counts, hand.weaves, hand.weave_count, fast);
        bool literal_ok = kqmj_bench::literal_analyse_card(logic, hand.counts, hand.weaves, hand.weave_count, literal);
        ASSERT_EQ(fast_ok, literal_ok) << describe(hand, corpus.magic);
        // This must stop the test before the loop below, which uses the fast list's size to index
        // both lists.
        ASSERT_EQ(fast.size(), literal.size()) << describe(hand, corpus.magic);
        for (size_t i = 0; i < fast.size(); ++i)
            ASSERT_TRUE(same_item(fast[i], literal[i])) << "item " << i << " of " << describe(hand, corpus.magic);
        total_items += fast.size();
    }
    // A corpus without a single split would prove nothing about the order.
    EXPECT_GT(total_items, 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Corpora, AnalyseCardMatchesLiteral, testing::Values(
    SplitCorpus { "random_hz", { .seed = 11, .count = 400, .cards = 14, .min_red = 0, .max_red = 2, .one_suit_bias = true }, kRed },
    SplitCorpus { "complete_hz", { .seed = 12, .count = 100, .cards = 14, .min_red = 0, .max_red = 3, .shape = HandShape::Complete }, kRed },
    SplitCorpus { "complete_four_red", { .seed = 13, .count = 12, .cards = 14, .min_red = 4, .max_red = 4, .shape = HandShape::Complete }, kRed },
    SplitCorpus { "five_red", { .seed = 14, .count = 8, .cards = 14, .min_red = 5, .max_red = 5, .one_suit_bias = true }, kRed },
    SplitCorpus { "weaves_hz", { .seed = 15, .count = 300, .cards = 14, .min_weaves = 1, .max_weaves = 4, .min_red = 0, .max_red = 2, .shape = HandShape::Complete }, kRed },
    SplitCorpus { "complete_no_magic", { .seed = 16, .count = 300, .cards = 14, .min_weaves = 0, .max_weaves = 2, .red_in_wall = false, .one_suit_bias = true, .shape = HandShape::Complete }, MAX_INDEX },
    SplitCorpus { "suit_magic", { .seed = 17, .count = 200, .cards = 14, .min_weaves = 0, .max_weaves = 1, .red_in_wall = false, .one_suit_bias = true }, 4 }),
    [](const testing::TestParamInfo<SplitCorpus>& param_info) { return std::string(param_info.param.name); });
// clang-format on

class TingCardHZMatchesLiteral : public testing::TestWithParam<SplitCorpus> {};

// Compares the lists of winning cards for hands of 13, one card short of the 14 used in the split
// suite. The magic index is not set here; the corpora of this suite all name kRed, which is why
// the failure text uses it directly.
TEST_P(TingCardHZMatchesLiteral, winning_cards)
{
    const SplitCorpus& corpus = GetParam();
    CGameLogic& logic = CGameLogic::Instance();
    size_t waiting = 0;
    for (const CorpusHand& hand : kqmj_bench::make_corpus(corpus.recipe)) {
        std::vector<uint8_t> fast, literal;
        logic.getTingCardHZ(hand.counts, hand.weaves, hand.weave_count, fast);
        kqmj_bench::literal_ting_hz(logic, hand.counts, hand.weaves, hand.weave_count, literal);
        // Vector equality covers order as well as content, so the same winning cards in another
        // order fail too.
        ASSERT_EQ(fast, literal) << describe(hand, kRed);
        // The comparison adds 1 for a hand with at least one winning card and 0 otherwise.
        waiting += !fast.empty();
    }
    // If no hand waited, two empty lists would match every time and the suite would pass without
    // testing a single winning card.
    EXPECT_GT(waiting, 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Corpora, TingCardHZMatchesLiteral, testing::Values(
    SplitCorpus { "random_hz", { .seed = 21, .count = 200, .cards = 13, .min_red = 0, .max_red = 1, .one_suit_bias = true }, kRed },
    SplitCorpus { "near_complete_hz", { .seed = 22, .count = 100, .cards = 13, .min_red = 0, .max_red = 2, .shape = HandShape::Complete }, kRed },
    SplitCorpus { "near_complete_three_red", { .seed = 25, .count = 20, .cards = 13, .min_red = 3, .max_red = 3, .shape = HandShape::Complete }, kRed },
    SplitCorpus { "four_red", { .seed = 23, .count = 4, .cards = 13, .min_red = 4, .max_red = 4, .one_suit_bias = true }, kRed },
    SplitCorpus { "weaves_hz", { .seed = 24, .count = 300, .cards = 13, .min_weaves = 1, .max_weaves = 4, .min_red = 0, .max_red = 2, .shape = HandShape::Complete }, kRed }),
    [](const testing::TestParamInfo<SplitCorpus>& param_info) { return std::string(param_info.param.name); });
// clang-format on

class TingCardCSMatchesLiteral : public testing::TestWithParam<SplitCorpus> {};

// Here the result is only yes or no, so a function that gave one constant answer could agree on a
// one-sided corpus. The counters below rule that out.
TEST_P(TingCardCSMatchesLiteral, waiting_or_not)
{
    const SplitCorpus& corpus = GetParam();
    CGameLogic& logic = CGameLogic::Instance();
    logic.SetMagicIndex(corpus.magic);
    size_t waiting = 0, total = 0;
    for (const CorpusHand& hand : kqmj_bench::make_corpus(corpus.recipe)) {
        bool fast = logic.isTingCardCS(hand.counts, hand.weaves, hand.weave_count);
        bool literal = kqmj_bench::literal_ting_cs(logic, hand.counts, hand.weaves, hand.weave_count);
        ASSERT_EQ(fast, literal) << describe(hand, corpus.magic);
        waiting += fast;
        // Counts the hands really compared rather than trusting the recipe's count. With 20 hands,
        // the number waiting must lie between 1 and 19.
        ++total;
    }
    // Both answers must occur, or the corpus checks only one side.
    EXPECT_GT(waiting, 0u);
    EXPECT_LT(waiting, total);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Corpora, TingCardCSMatchesLiteral, testing::Values(
    SplitCorpus { "random_cs", { .seed = 31, .count = 300, .cards = 13, .red_in_wall = false, .one_suit_bias = true }, MAX_INDEX },
    SplitCorpus { "near_complete_cs", { .seed = 32, .count = 300, .cards = 13, .min_weaves = 0, .max_weaves = 4, .red_in_wall = false, .one_suit_bias = true, .shape = HandShape::Complete }, MAX_INDEX },
    SplitCorpus { "suit_magic", { .seed = 33, .count = 150, .cards = 13, .min_weaves = 0, .max_weaves = 2, .red_in_wall = false, .shape = HandShape::Complete }, 13 },
    SplitCorpus { "red_magic", { .seed = 34, .count = 20, .cards = 13, .min_red = 0, .max_red = 3, .shape = HandShape::Complete }, kRed }),
    [](const testing::TestParamInfo<SplitCorpus>& param_info) { return std::string(param_info.param.name); });
// clang-format on
