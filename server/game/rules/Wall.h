#pragma once
// The wall of one hand: the tiles in dealing order and how many have been taken from the front.

#include "server/game/rules/RuleTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kqmj::rules {

class Wall {
public:
    // The variant's full set, shuffled by std::mt19937 seeded with `seed`.
    static Wall shuffled(Variant variant, uint32_t seed);
    // A stacked wall; empty unless it holds exactly the variant's tiles.
    static std::optional<Wall> stacked(Variant variant, const std::vector<uint8_t>& tiles);
    static std::vector<uint8_t> full_set(Variant variant);

    uint8_t left() const { return static_cast<uint8_t>(m_tiles.size() - m_head); }
    // The next tile from the front; 0 when the wall is empty.
    uint8_t draw();
    // Moves a copy of `card` still in the wall to the front; false when none is left.
    bool bring_to_front(uint8_t card);
    std::array<uint8_t, KQMJ::MAX_INDEX> counts_left() const;
    std::vector<uint8_t> remaining() const { return { m_tiles.begin() + m_head, m_tiles.end() }; }
    const std::vector<uint8_t>& tiles() const { return m_tiles; }

private:
    explicit Wall(std::vector<uint8_t> tiles)
        : m_tiles(std::move(tiles))
    {
    }

    std::vector<uint8_t> m_tiles;
    std::size_t m_head { 0 };
};

} // namespace kqmj::rules
