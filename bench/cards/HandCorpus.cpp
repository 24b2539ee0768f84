/*
 * Builds reproducible mahjong hands from a recipe. One generator, seeded once, feeds every roll,
 * so changing the order or number of rolls changes all hands that follow. For each hand, make_hand
 * starts a full Wall, takes the weaves from it first, and then either lays out groups and a pair
 * or draws loose cards from what remains. An attempt that runs out of cards is dropped whole and a
 * new one begins from the generator's current state.
 */
#include "bench/cards/HandCorpus.h"

#include <algorithm>
#include <random>

namespace kqmj_bench {

using namespace KQMJ;

namespace {

constexpr uint8_t kRedIndex = 31;

// Suit in the high four bits, rank 1 to 9 in the low four: index 31 gives 31 / 9 = 3 and 31 % 9 +
// 1 = 5, so 0x35.
uint8_t card_of(uint8_t index)
{
    return static_cast<uint8_t>(((index / 9) << 4) | (index % 9 + 1));
}

// What is left of the wall, by index.
class Wall {
public:
    explicit Wall(bool with_red)
    {
        for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i)
            m_left[i] = 4;
        if (with_red)
            m_left[kRedIndex] = 4;
    }

    // All or nothing: when fewer than n copies are left, the wall stays unchanged and the caller
    // can try another card.
    bool take(uint8_t index, uint8_t n = 1)
    {
        if (m_left[index] < n)
            return false;
        m_left[index] = static_cast<uint8_t>(m_left[index] - n);
        return true;
    }
    uint8_t left(uint8_t index) const { return m_left[index]; }

    // A uniformly chosen remaining card among the indices [first, last); MAX_INDEX if none.
    uint8_t draw(std::mt19937& rng, uint8_t first = 0, uint8_t last = MAX_INDEX)
    {
        unsigned total = 0;
        for (uint8_t i = first; i < last; ++i)
            total += m_left[i];
        if (total == 0)
            return MAX_INDEX;
        // Picks a copy, not an index, so a card with more copies left is likelier. With 4 and 1
        // left, pick 4 passes the first index, becomes 0 and lands on the second.
        unsigned pick = std::uniform_int_distribution<unsigned>(0, total - 1)(rng);
        for (uint8_t i = first; i < last; ++i) {
            if (pick < m_left[i]) {
                --m_left[i];
                return i;
            }
            pick -= m_left[i];
        }
        return MAX_INDEX;
    }

private:
    uint8_t m_left[MAX_INDEX] {};
};

unsigned roll(std::mt19937& rng, unsigned low, unsigned high)
{
    return std::uniform_int_distribution<unsigned>(low, high)(rng);
}

// A random chi or peng taken from the wall, as the suit indices it uses; false if it is gone.
bool take_group(Wall& wall, std::mt19937& rng, bool& is_chi, uint8_t& low)
{
    is_chi = roll(rng, 0, 1) == 0;
    if (is_chi) {
        uint8_t suit = static_cast<uint8_t>(roll(rng, 0, 2));
        // The lowest card is at most the seventh of its suit, so a run cannot cross suits: suit 2
        // with roll 6 gives 24, 25, 26.
        low = static_cast<uint8_t>(suit * 9 + roll(rng, 0, 6));
        if (wall.left(low) == 0 || wall.left(low + 1) == 0 || wall.left(low + 2) == 0)
            return false;
        wall.take(low);
        wall.take(static_cast<uint8_t>(low + 1));
        wall.take(static_cast<uint8_t>(low + 2));
        return true;
    }
    low = static_cast<uint8_t>(roll(rng, 0, SUIT_INDEX_COUNT - 1));
    return wall.take(low, 3);
}

bool add_weave(CorpusHand& hand, Wall& wall, std::mt19937& rng)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        tagWeaveItem weave { ACT_PENG, 0, 1, static_cast<uint16_t>(roll(rng, 0, 3)) };
        // One attempt in five is a gang, which uses four wall copies although make_hand counts
        // each weave as three cards.
        if (roll(rng, 0, 4) == 0) {
            uint8_t index = static_cast<uint8_t>(roll(rng, 0, SUIT_INDEX_COUNT - 1));
            if (!wall.take(index, 4))
                continue;
            weave.weaveKind = ACT_GANG;
            weave.centerCard = card_of(index);
        } else {
            bool is_chi = false;
            uint8_t low = 0;
            if (!take_group(wall, rng, is_chi, low))
                continue;
            if (is_chi) {
                // The three chi kinds name their centre card differently.
                uint32_t kinds[3] = { ACT_CHI_LEFT, ACT_CHI_CENTER, ACT_CHI_RIGHT };
                // k is both the chi kind and the centre's offset in the run: low 9 with k 1 gives
                // ACT_CHI_CENTER and centre 0x12.
                unsigned k = roll(rng, 0, 2);
                weave.weaveKind = kinds[k];
                weave.centerCard = card_of(static_cast<uint8_t>(low + k));
            } else {
                weave.centerCard = card_of(low);
            }
        }
        hand.weaves[hand.weave_count++] = weave;
        return true;
    }
    return false;
}

bool complete_hand(CorpusHand& hand, Wall& wall, std::mt19937& rng, unsigned groups)
{
    for (unsigned g = 0; g < groups; ++g) {
        bool placed = false;
        for (int attempt = 0; attempt < 50 && !placed; ++attempt) {
            bool is_chi = false;
            uint8_t low = 0;
            if (!take_group(wall, rng, is_chi, low))
                continue;
            for (uint8_t k = 0; k < 3; ++k)
                hand.counts[is_chi ? low + k : low]++;
            placed = true;
        }
        if (!placed)
            return false;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        uint8_t index = static_cast<uint8_t>(roll(rng, 0, SUIT_INDEX_COUNT - 1));
        if (wall.take(index, 2)) {
            hand.counts[index] += 2;
            return true;
        }
    }
    return false;
}

// Swaps `reds` random suit cards of the hand for red dragons.
void swap_in_red(CorpusHand& hand, std::mt19937& rng, unsigned reds)
{
    for (unsigned r = 0; r < reds; ++r) {
        std::vector<uint8_t> suits;
        // One entry per copy held, so the roll below is weighted by copies. The swap bypasses the
        // wall, so its red limit does not apply here.
        for (uint8_t i = 0; i < SUIT_INDEX_COUNT; ++i)
            suits.insert(suits.end(), hand.counts[i], i);
        if (suits.empty())
            return;
        uint8_t index = suits[roll(rng, 0, static_cast<unsigned>(suits.size() - 1))];
        hand.counts[index]--;
        hand.counts[kRedIndex]++;
    }
}

// The hand must hold at least one card. Red dragons can be dropped too, so a waiting hand may end
// with one fewer than was rolled.
void drop_one(CorpusHand& hand, std::mt19937& rng)
{
    std::vector<uint8_t> cards;
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        cards.insert(cards.end(), hand.counts[i], i);
    hand.counts[cards[roll(rng, 0, static_cast<unsigned>(cards.size() - 1))]]--;
}

bool make_hand(const CorpusRecipe& recipe, std::mt19937& rng, CorpusHand& hand)
{
    hand = CorpusHand {};
    Wall wall(recipe.red_in_wall);
    unsigned weaves = roll(rng, recipe.min_weaves, recipe.max_weaves);
    for (unsigned w = 0; w < weaves; ++w) {
        if (!add_weave(hand, wall, rng))
            return false;
    }
    // Unsigned, so the recipe's cards must be at least three times its max_weaves.
    const unsigned in_hand = recipe.cards - 3 * weaves;
    const unsigned reds = roll(rng, recipe.min_red, recipe.max_red);

    if (recipe.shape == HandShape::Complete) {
        // A waiting hand is built one card too large and then loses one: 13 cards with two weaves
        // leave 7, raised to 8, which is (8 - 2) / 3 = 2 groups and a pair.
        const unsigned full = in_hand + (in_hand % 3 == 1 ? 1 : 0);
        if (!complete_hand(hand, wall, rng, (full - 2) / 3))
            return false;
        swap_in_red(hand, rng, reds);
        if (full != in_hand)
            drop_one(hand, rng);
        return true;
    }

    for (unsigned r = 0; r < reds; ++r) {
        // The result is ignored on purpose of the count: the reds go into the hand even if the
        // wall has none, and otherwise the wall shrinks so later draws respect what is left.
        wall.take(kRedIndex);
        hand.counts[kRedIndex]++;
    }
    const bool one_suit = recipe.one_suit_bias && roll(rng, 0, 1) == 0;
    const uint8_t suit = static_cast<uint8_t>(roll(rng, 0, 2));
    for (unsigned n = reds; n < in_hand; ++n) {
        // An exhausted suit yields MAX_INDEX, and the card then comes from the whole wall.
        uint8_t index = one_suit ? wall.draw(rng, static_cast<uint8_t>(suit * 9), static_cast<uint8_t>(suit * 9 + 9)) : MAX_INDEX;
        if (index == MAX_INDEX)
            index = wall.draw(rng);
        if (index == MAX_INDEX)
            return false;
        hand.counts[index]++;
    }
    return true;
}

} // namespace

std::vector<CorpusHand> make_corpus(const CorpusRecipe& recipe)
{
    std::mt19937 rng(recipe.seed);
    std::vector<CorpusHand> hands;
    hands.reserve(recipe.count);
    CorpusHand hand;
    // Failed attempts do not count and are retried without limit, so the recipe must be one the
    // wall can satisfy.
    while (hands.size() < recipe.count) {
        if (make_hand(recipe, rng, hand))
            hands.push_back(hand);
    }
    return hands;
}

} // namespace kqmj_bench
