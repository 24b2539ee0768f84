#pragma once
// Winning, waiting and gang tests of one variant, all through the module's card logic
// (KQMJ::CGameLogic), so the server's offers and the client's hints come from the same code.
//
// The card logic is a process-wide instance whose only state is the magic index; every call here
// sets the index its variant needs first, so tables of both variants may share one thread.

#include "server/game/rules/RuleTypes.h"

#include <cstdint>
#include <vector>

namespace KQMJ {
class CGameLogic;
}

namespace kqmj::rules {

// How a tile reached the hand that may win on it; decides the situational rights.
enum class WinContext : uint8_t {
    SelfDrawn,
    Discard,
    GangReplacement, // Hongzhong gang replacement or the maker's own CS gang tile
    CSGangOther, // another seat's CS gang tile
    RobGang,
    SeaBottomDrawn,
    SeaBottomOther,
};

struct WinCheck {
    bool wins { false };
    uint32_t rights { 0 }; // shape rights; situational rights are added by the table
};

class HandEval {
public:
    explicit HandEval(Variant variant);

    Variant variant() const { return m_variant; }
    bool is_magic(uint8_t card) const;

    // The hand holds `card` among its concealed tiles (it was drawn or is being won on and has
    // been added); tests whether hand wins and which shape rights it carries.
    WinCheck check_win(const Hand& hand_with_card, uint8_t card, WinContext context) const;
    // A 13-tile (3n+1) hand is waiting for some tile.
    bool is_waiting(const Hand& hand) const;
    // The tiles that complete a waiting hand (Hongzhong: the module's list; Changsha: every suit
    // tile that wins).
    std::vector<uint8_t> winning_tiles(const Hand& hand) const;

    // Small-hu rights of a 13-tile opening hand (Changsha only; 0 otherwise).
    uint32_t small_hu_rights(const Hand& hand) const;

    // Gangs a seat can make on its own turn (concealed fours and added gangs), at most four.
    std::vector<uint8_t> self_gang_tiles(const Hand& hand) const;
    bool can_gang_discard(const Hand& hand, uint8_t card) const;
    bool can_peng(const Hand& hand, uint8_t card) const;
    uint32_t chi_mask(const Hand& hand, uint8_t card) const;
    // Changsha: the hand still waits after the gang on `card` (held four, a peng plus one, or
    // three plus the discard when `on_discard`).
    bool waiting_after_gang(const Hand& hand, uint8_t card, bool on_discard) const;

private:
    KQMJ::CGameLogic& logic() const;

    Variant m_variant;
};

// Count-vector helpers.
uint8_t card_index(uint8_t card);
uint8_t index_card(uint8_t index);
bool hand_add(Hand& hand, uint8_t card);
bool hand_remove(Hand& hand, uint8_t card, uint8_t copies = 1);
std::vector<uint8_t> hand_tiles(const Hand& hand); // ascending card bytes
// Takes from the hand the tiles a claim of `kind` on another seat's `card` uses: the two others of
// a chi, two for a peng, three for a gang. False (hand unchanged) when they are not all held.
bool remove_claim_tiles(Hand& hand, uint32_t kind, uint8_t card);

} // namespace kqmj::rules
