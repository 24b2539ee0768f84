/*
 * Keeps the tiles of one hand in dealing order and hands them out from the front. A wall is made
 * by a seeded shuffle or from a caller's list checked against the full set. After that m_head
 * alone divides taken tiles from those still to come, and drawing, searching and counting all
 * start there.
 */
#include "server/game/rules/Wall.h"

#include "server/game/rules/HandEval.h"

#include <algorithm>
#include <random>

namespace kqmj::rules {

std::vector<uint8_t> Wall::full_set(Variant variant)
{
    std::vector<uint8_t> tiles;
    tiles.reserve(112);
    for (uint8_t copy = 0; copy < 4; ++copy)
        for (uint8_t i = 0; i < KQMJ::SUIT_INDEX_COUNT; ++i)
            tiles.push_back(index_card(i));
    if (variant == Variant::Hongzhong)
        tiles.insert(tiles.end(), 4, KQMJ::CARD_HONG_ZHONG);
    return tiles;
}

Wall Wall::shuffled(Variant variant, uint32_t seed)
{
    // The card logic's own draw-and-swap shuffle, over the caller's generator so a seed gives
    // the same wall on every platform (std::shuffle's algorithm is the library's choice).
    std::vector<uint8_t> set = full_set(variant);
    std::vector<uint8_t> tiles;
    tiles.reserve(set.size());
    std::mt19937 random(seed);
    for (std::size_t left = set.size(); left > 0; --left) {
        std::size_t p = random() % left;
        tiles.push_back(set[p]);
        // The last unpicked tile fills the gap, so the first left - 1 slots hold what remains.
        // With left = 5 and p = 1, set[4] moves to slot 1 and the next pick uses slots 0 to 3.
        set[p] = set[left - 1];
    }
    return Wall(std::move(tiles));
}

std::optional<Wall> Wall::stacked(Variant variant, const std::vector<uint8_t>& tiles)
{
    std::vector<uint8_t> sorted = tiles, expected = full_set(variant);
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    // Sorted copies also compare how often each tile occurs; the wall itself keeps the caller's
    // order.
    if (sorted != expected)
        return std::nullopt;
    return Wall(tiles);
}

uint8_t Wall::draw()
{
    if (m_head >= m_tiles.size())
        return kNoCard;
    return m_tiles[m_head++];
}

bool Wall::bring_to_front(uint8_t card)
{
    auto found = std::find(m_tiles.begin() + static_cast<std::ptrdiff_t>(m_head), m_tiles.end(), card);
    if (found == m_tiles.end())
        return false;
    std::iter_swap(m_tiles.begin() + static_cast<std::ptrdiff_t>(m_head), found);
    return true;
}

std::array<uint8_t, KQMJ::MAX_INDEX> Wall::counts_left() const
{
    std::array<uint8_t, KQMJ::MAX_INDEX> counts {};
    for (std::size_t i = m_head; i < m_tiles.size(); ++i)
        ++counts[card_index(m_tiles[i])];
    return counts;
}

} // namespace kqmj::rules
