/*
 * Answers rule questions about a hand: whether it wins and with which rights, what it waits for,
 * and which claims it allows. Hands are counts per tile index, with card_index and index_card
 * converting to and from card bytes, and the hand_ functions keep those counts in range. HandEval
 * adds the variant's rules and leaves the tile splitting to the shared CGameLogic, reached through
 * logic(), which sets the magic tile on each call. The HandEval methods take the hand as const and
 * try changes on copies.
 */
#include "server/game/rules/HandEval.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"

#include <algorithm>

namespace kqmj::rules {

using KQMJ::MAX_INDEX;

namespace {

// Through index_card this is card 0x35: 31 / 9 = 3 for the high half and 31 % 9 + 1 = 5 for the
// low.
constexpr uint8_t kRedDragonIndex = 31;

// The high half of a card is its suit and the low half its value, so 0x25 passes and 0x35, outside
// the three suits, does not.
bool is_258(uint8_t card)
{
    uint8_t value = card & 0x0F;
    return (card >> 4) < 3 && (value == 2 || value == 5 || value == 8);
}

// Every tile of the hand and of its groups is a 2, 5 or 8 (chi groups never are).
bool all_258(const Hand& hand)
{
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        if (hand.counts[i] && !is_258(index_card(i)))
            return false;
    for (uint8_t w = 0; w < hand.weave_count; ++w)
        if ((hand.weaves[w].weaveKind & KQMJ::ACT_CHI_ANY) || !is_258(hand.weaves[w].centerCard))
            return false;
    return true;
}

} // namespace

// Counts the concealed tiles only; callers add three for each group.
uint8_t Hand::tile_count() const
{
    uint8_t total = 0;
    for (uint8_t c : counts)
        total = static_cast<uint8_t>(total + c);
    return total;
}

// For example 0x25 gives 2 * 9 + 5 - 1 = 22. An impossible card gives MAX_INDEX, which must be
// tested for before the result is used on counts.
uint8_t card_index(uint8_t card)
{
    uint8_t colour = card >> 4, value = card & 0x0F;
    if (value == 0 || (colour < 3 && value > 9) || (colour == 3 && value > 7) || colour > 3)
        return MAX_INDEX;
    return static_cast<uint8_t>(colour * 9 + value - 1);
}

uint8_t index_card(uint8_t index)
{
    if (index >= MAX_INDEX)
        return kNoCard;
    return static_cast<uint8_t>(((index / 9) << 4) | (index % 9 + 1));
}

// Refuses a fifth copy, which winning_tiles relies on to skip tiles the hand already holds four
// times.
bool hand_add(Hand& hand, uint8_t card)
{
    uint8_t i = card_index(card);
    if (i >= MAX_INDEX || hand.counts[i] >= 4)
        return false;
    ++hand.counts[i];
    return true;
}

// Takes all the copies or none, so a false return means the hand is unchanged.
bool hand_remove(Hand& hand, uint8_t card, uint8_t copies)
{
    uint8_t i = card_index(card);
    if (i >= MAX_INDEX || hand.counts[i] < copies)
        return false;
    hand.counts[i] = static_cast<uint8_t>(hand.counts[i] - copies);
    return true;
}

// The tiles come out in index order, not in the order drawn.
std::vector<uint8_t> hand_tiles(const Hand& hand)
{
    std::vector<uint8_t> tiles;
    tiles.reserve(KQMJ::MAX_COUNT);
    for (uint8_t i = 0; i < MAX_INDEX; ++i)
        tiles.insert(tiles.end(), hand.counts[i], index_card(i));
    return tiles;
}

// Removes the tiles the hand puts towards a claim; the claimed card itself was never in it. A left
// chi on 0x13 takes 0x14 and 0x15, a centre one 0x12 and 0x14, a right one 0x11 and 0x12. The work
// is done on a copy, so a claim that finds only one of its tiles takes nothing.
bool remove_claim_tiles(Hand& hand, uint32_t kind, uint8_t card)
{
    Hand after = hand;
    // An offset that leaves the suit is refused by card_index: 0x19 + 1 is 0x1A with value 10, and
    // 0x11 - 1 is 0x10 with value 0.
    auto take = [&](int offset) { return hand_remove(after, static_cast<uint8_t>(card + offset)); };
    bool held = false;
    switch (kind) {
    case KQMJ::ACT_CHI_LEFT:
        held = take(1) && take(2);
        break;
    case KQMJ::ACT_CHI_CENTER:
        held = take(-1) && take(1);
        break;
    case KQMJ::ACT_CHI_RIGHT:
        held = take(-2) && take(-1);
        break;
    case KQMJ::ACT_PENG:
        held = hand_remove(after, card, 2);
        break;
    // Any other kind is handled as a gang on a claimed tile, which takes three from the hand.
    default:
        held = hand_remove(after, card, 3);
        break;
    }
    if (held)
        hand = after;
    return held;
}

HandEval::HandEval(Variant variant)
    : m_variant(variant)
{
}

// The logic object is shared by evaluators of both variants, so the magic index is set again each
// time; a reference kept from earlier may carry the other variant's setting. Outside Hongzhong,
// MAX_INDEX matches no tile.
KQMJ::CGameLogic& HandEval::logic() const
{
    auto& logic = FvSingleton<KQMJ::CGameLogic>::Instance();
    logic.SetMagicIndex(m_variant == Variant::Hongzhong ? kRedDragonIndex : MAX_INDEX);
    return logic;
}

bool HandEval::is_magic(uint8_t card) const
{
    return m_variant == Variant::Hongzhong && card == KQMJ::CARD_HONG_ZHONG;
}

// The hand must already contain the winning card. A group counts as three tiles even when it is a
// gang, so 11 concealed tiles and one group make 14; any other total is no win.
WinCheck HandEval::check_win(const Hand& hand, uint8_t card, WinContext context) const
{
    WinCheck result;
    uint8_t tiles = hand.tile_count();
    if (card_index(card) >= MAX_INDEX || tiles + 3 * hand.weave_count != 14 || hand.counts[card_index(card)] == 0)
        return result;
    auto& cards = logic();
    // Some of the checks below take the hand without the winning card and the card apart, while
    // AnalyseCard takes the full hand.
    Hand without = hand;
    hand_remove(without, card);
    const auto* weaves = hand.weaves.data();
    uint8_t n = hand.weave_count;

    KQMJ::AnalyseItemList splits;
    cards.AnalyseCard(hand.counts.data(), weaves, n, splits);
    bool seven_pairs = n == 0 && cards.IsQiXiaoDui(without.counts.data(), weaves, n, card);

    if (m_variant == Variant::Hongzhong) {
        // Four red dragons win by themselves, but not on a tile taken from another seat.
        bool four_dragons
            = hand.counts[kRedDragonIndex] == 4 && context != WinContext::Discard && context != WinContext::RobGang;
        result.wins = four_dragons || seven_pairs || !splits.empty();
        if (!result.wins)
            return result;
        // Here the basic right stays set beneath the special ones; in Changsha it is given only
        // when no other applies.
        result.rights = right::PingHu;
        if (seven_pairs)
            result.rights |= right::QiXiaoDui;
        if (four_dragons)
            result.rights |= right::SiHongZhong;
        return result;
    }

    // A hand may split in several ways, and one split that fits is enough for each test.
    bool peng_peng = std::any_of(splits.begin(), splits.end(), [&](const auto& s) { return cards.IsPengPeng(s); });
    bool pair_258 = std::any_of(splits.begin(), splits.end(), [](const auto& s) { return is_258(s.eyeCard); });
    // One colour needs a complete shape as well, either a split or seven pairs.
    bool one_colour = cards.IsQingYiSe(without.counts.data(), weaves, n, card) && (!splits.empty() || seven_pairs);
    bool single_wait = n == 4 && cards.IsDanDiao(without.counts.data(), card);
    // This one needs no split at all: a hand of nothing but 2s, 5s and 8s wins in any arrangement.
    bool jiang_jiang = all_258(hand);
    result.wins = peng_peng || pair_258 || one_colour || seven_pairs || single_wait || jiang_jiang;
    if (!result.wins)
        return result;
    // Seven pairs takes precedence, so the two rights are not given together.
    if (peng_peng && !seven_pairs)
        result.rights |= right::PengPengHu;
    if (jiang_jiang)
        result.rights |= right::JiangJiangHu;
    if (one_colour)
        result.rights |= right::QingYiSe;
    if (seven_pairs) {
        // Four copies of one tile among the pairs raise the right to the higher one, which
        // replaces the plain one.
        bool four = std::any_of(hand.counts.begin(), hand.counts.end(), [](uint8_t c) { return c == 4; });
        result.rights |= four ? right::HaoHuaQiXiaoDui : right::QiXiaoDui;
    }
    bool self_drawn = context == WinContext::SelfDrawn || context == WinContext::GangReplacement
        || context == WinContext::SeaBottomDrawn;
    if (single_wait && !self_drawn)
        result.rights |= right::QuanQiuRen;
    if (result.rights == 0) {
        // Only the ordinary shape is left; it needs the 2/5/8 pair (a one-tile wait on four
        // groups won self-drawn falls here too, and needs it as well).
        if (!pair_258) {
            // Takes back the win set above.
            result.wins = false;
            return result;
        }
        result.rights = right::PingHu;
    }
    return result;
}

// Hongzhong has to list the tiles and see whether there are any, while the Changsha logic answers
// directly.
bool HandEval::is_waiting(const Hand& hand) const
{
    if (m_variant == Variant::Hongzhong) {
        std::vector<uint8_t> tiles;
        logic().getTingCardHZ(hand.counts.data(), hand.weaves.data(), hand.weave_count, tiles);
        return !tiles.empty();
    }
    return logic().isTingCardCS(hand.counts.data(), hand.weaves.data(), hand.weave_count);
}

// For Changsha each suited tile is added to a copy and checked; honours are not tried. The Discard
// context matters: a one-tile wait on four groups counts there without a 2/5/8 pair, which a
// self-drawn win would need.
std::vector<uint8_t> HandEval::winning_tiles(const Hand& hand) const
{
    std::vector<uint8_t> tiles;
    if (m_variant == Variant::Hongzhong) {
        logic().getTingCardHZ(hand.counts.data(), hand.weaves.data(), hand.weave_count, tiles);
        return tiles;
    }
    for (uint8_t i = 0; i < KQMJ::SUIT_INDEX_COUNT; ++i) {
        Hand with = hand;
        if (hand_add(with, index_card(i)) && check_win(with, index_card(i), WinContext::Discard).wins)
            tiles.push_back(index_card(i));
    }
    return tiles;
}

// The rights add up, so one hand can earn several. Two sets of three or more give LiuLiuShun, and
// a set of four counts towards that as well as giving DaSiXi.
uint32_t HandEval::small_hu_rights(const Hand& hand) const
{
    if (m_variant != Variant::Changsha)
        return 0;
    uint32_t rights = 0;
    uint8_t triplets = 0;
    bool has_258 = false;
    std::array<bool, 3> suit {};
    for (uint8_t i = 0; i < KQMJ::SUIT_INDEX_COUNT; ++i) {
        uint8_t c = hand.counts[i];
        if (!c)
            continue;
        suit[i / 9] = true;
        if (c == 4)
            rights |= right::DaSiXi;
        if (c >= 3)
            ++triplets;
        if (is_258(index_card(i)))
            has_258 = true;
    }
    if (!has_258)
        rights |= right::BanBanHu;
    if (!suit[0] || !suit[1] || !suit[2])
        rights |= right::QueYiSe;
    if (triplets >= 2)
        rights |= right::LiuLiuShun;
    return rights;
}

std::vector<uint8_t> HandEval::self_gang_tiles(const Hand& hand) const
{
    KQMJ::tagGangCardResult found {};
    logic().AnalyseGangCard(hand.counts.data(), hand.weaves.data(), hand.weave_count, found);
    // Copies at most four tiles, whatever count the logic reports.
    return { found.cards, found.cards + std::min<uint8_t>(found.cardCount, 4) };
}

// A claim needs a free group slot as well as the tiles; can_peng and chi_mask keep the same limit.
bool HandEval::can_gang_discard(const Hand& hand, uint8_t card) const
{
    return card_index(card) < MAX_INDEX && hand.weave_count < KQMJ::MAX_WEAVE
        && logic().EstimateGangCard(hand.counts.data(), card) != 0;
}

bool HandEval::can_peng(const Hand& hand, uint8_t card) const
{
    return card_index(card) < MAX_INDEX && hand.weave_count < KQMJ::MAX_WEAVE
        && logic().EstimatePengCard(hand.counts.data(), card) != 0;
}

uint32_t HandEval::chi_mask(const Hand& hand, uint8_t card) const
{
    if (m_variant != Variant::Changsha || card_index(card) >= MAX_INDEX || hand.weave_count >= KQMJ::MAX_WEAVE)
        return 0;
    return logic().EstimateEatCard(hand.counts.data(), card);
}

// Tells whether the hand would wait once the gang is made and before its replacement tile comes.
// Each form leaves the equivalent of 13 tiles: four of 14 concealed leaves 10 plus a group counted
// as 3, and so does three of 13 on a discard.
bool HandEval::waiting_after_gang(const Hand& hand, uint8_t card, bool on_discard) const
{
    uint8_t i = card_index(card);
    if (i >= MAX_INDEX)
        return false;
    Hand after = hand;
    // On a discard the fourth tile is not in the hand, so three are needed there; otherwise one
    // copy means an added gang and four a concealed one.
    uint8_t held = on_discard ? 3 : hand.counts[i];
    if (held == 1) {
        // An added gang: the peng becomes the gang.
        auto* peng = std::find_if(after.weaves.begin(), after.weaves.begin() + after.weave_count,
            [&](const auto& w) { return w.weaveKind == KQMJ::ACT_PENG && w.centerCard == card; });
        if (peng == after.weaves.begin() + after.weave_count)
            return false;
        peng->weaveKind = KQMJ::ACT_CS_GANG;
        hand_remove(after, card);
    } else {
        // Two copies, or three without a discard to complete them, cannot make a gang. The removal
        // comes last in the test, so it runs only when the rest holds.
        if ((held != 3 && held != 4) || (held == 3 && !on_discard) || after.weave_count >= KQMJ::MAX_WEAVE
            || !hand_remove(after, card, held))
            return false;
        after.weaves[after.weave_count++] = { KQMJ::ACT_CS_GANG, card, 1, 0 };
    }
    return logic().isTingCardCS(after.counts.data(), after.weaves.data(), after.weave_count);
}

} // namespace kqmj::rules
