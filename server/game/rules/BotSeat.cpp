/*
 * Plays one seat from the table's messages alone. on_message and on_scene decode a record, bring
 * m_hand, m_drawn and the two discard flags up to date, and pass any decision to on_turn, on_offer
 * or on_result, which return a request or nothing. Requests do not change the hand; it changes
 * when the table's own messages report the draw, claim or discard. Each new hand must begin with a
 * start message or a scene, since both reset this state.
 */
#include "server/game/rules/BotSeat.h"

#include "server/game/rules/TableMessages.h"

#include <algorithm>
#include <cstring>

namespace kqmj::rules {

using namespace KQMJ;

namespace {

// on_result uses this mask to tell gangs from peng and chi, because a gang is followed by a
// replacement draw and the others by a discard.
constexpr uint32_t kGangCodes = ACT_GANG | ACT_BU | ACT_CS_GANG;
// How many of the loosest tiles are tried with the waiting test.
constexpr std::size_t kWaitingCandidates = 3;

} // namespace

BotSeat::BotSeat(Variant variant, uint16_t chair)
    : m_eval(variant)
    , m_chair(chair)
{
}

SeatRequest BotSeat::operate(uint32_t code, uint8_t card, uint8_t cs_index)
{
    return { SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { cs_index, code, card }) };
}

SeatRequest BotSeat::discard_request() const
{
    return { SUB_C_OUT_CARD, bytes_of(CMD_C_OutCard { choose_discard() }) };
}

// A record that does not decode is ignored and leaves the hand as it was. The start and offer
// messages are not compared with m_chair, so the caller must deliver only those meant for this
// seat.
std::optional<SeatRequest> BotSeat::on_message(uint16_t sub, std::span<const uint8_t> bytes)
{
    switch (sub) {
    case SUB_S_GAME_START: {
        CMD_S_GameStart start;
        if (!DecodeRecord(bytes.data(), bytes.size(), start))
            return std::nullopt;
        // Everything from the previous hand goes: a leftover m_locked or m_sea_bottom would make
        // the bot throw each tile it draws.
        m_hand = {};
        m_drawn = kNoCard;
        m_locked = false;
        m_sea_bottom = false;
        for (uint8_t k = 0; k < 13; ++k)
            hand_add(m_hand, start.cards[k]);
        if (start.actionMask & ACT_XIAO_HU)
            return SeatRequest { SUB_C_XIAO_HU, bytes_of(CMD_C_XiaoHu { ACT_XIAO_HU, 0 }) };
        return std::nullopt;
    }
    case SUB_S_SEND_CARD: {
        CMD_S_SendCard draw;
        if (!DecodeRecord(bytes.data(), bytes.size(), draw) || draw.currentChair != m_chair)
            return std::nullopt;
        return on_draw(draw.card, draw.actionMask, draw.actionCard);
    }
    case SUB_S_OPERATE_NOTIFY: {
        CMD_S_OperateNotify notify;
        if (!DecodeRecord(bytes.data(), bytes.size(), notify))
            return std::nullopt;
        return on_offer(notify.actionMask, notify.actionCard);
    }
    case SUB_S_OPERATE_RESULT: {
        CMD_S_OperateResult result;
        if (!DecodeRecord(bytes.data(), bytes.size(), result) || result.operateChair != m_chair)
            return std::nullopt;
        return on_result(result.provideChair, result.operateCode, result.operateCard);
    }
    case SUB_S_OUT_CARD: {
        CMD_S_OutCard out;
        // The tile leaves the hand here and not when the request is made, so a discard the table
        // does not carry out costs the bot nothing.
        if (DecodeRecord(bytes.data(), bytes.size(), out) && out.outChair == m_chair) {
            hand_remove(m_hand, out.outCard);
            m_drawn = kNoCard;
        }
        return std::nullopt;
    }
    case SUB_S_SEND_CARD_CSGANG: {
        CMD_S_SendCard_CSGang reveal;
        if (!DecodeRecord(bytes.data(), bytes.size(), reveal) || reveal.chair != m_chair)
            return std::nullopt;
        // Set before the hu test, so the lock holds even when the revealed tiles give no win.
        m_locked = true;
        if (reveal.actionMask & ACT_HU)
            return operate(ACT_HU, kNoCard);
        return std::nullopt;
    }
    case SUB_S_USE_HAIDI: {
        CMD_S_UseHaiDi offer;
        if (!DecodeRecord(bytes.data(), bytes.size(), offer) || offer.chair != m_chair)
            return std::nullopt;
        // The flag is raised on accepting, before any tile arrives, so that choose_discard returns
        // the next drawn tile.
        m_sea_bottom = true;
        return SeatRequest { SUB_C_USE_HAIDI, bytes_of(CMD_C_UseHaiDi { 1 }) };
    }
    default:
        return std::nullopt;
    }
}

std::optional<SeatRequest> BotSeat::on_scene(std::span<const uint8_t> bytes)
{
    CMD_S_StatusPlay scene;
    // The chair indexes the scene's per-seat arrays below, hence the range check on it.
    if (!DecodeRecord(bytes.data(), bytes.size(), scene) || m_chair >= kSeats)
        return std::nullopt;
    m_hand = {};
    m_drawn = kNoCard;
    m_locked = scene.hasCSGang[m_chair] != 0;
    m_sea_bottom = false;
    // The counts come from the message, so they are capped at the array sizes before they drive a
    // loop or a copy.
    const uint8_t held = std::min<uint8_t>(scene.handCount, MAX_COUNT);
    for (uint8_t k = 0; k < held; ++k)
        hand_add(m_hand, scene.handCards[k]);
    m_hand.weave_count = std::min<uint8_t>(scene.weaveCount[m_chair], MAX_WEAVE);
    // The groups are copied as raw bytes, which needs both structs to have the same size.
    static_assert(sizeof(CMD_WeaveItem) == sizeof(tagWeaveItem));
    std::memcpy(m_hand.weaves.data(), scene.weaves[m_chair], sizeof(tagWeaveItem) * m_hand.weave_count);
    // A seat that must act holds 3k + 2 concealed tiles: 14 with no group, 11 with one, down to 2
    // with four. At 13 or 10 it is between turns and has nothing to answer.
    if (scene.currentChair != m_chair || held == 0 || m_hand.tile_count() % 3 != 2)
        return std::nullopt;
    m_drawn = scene.handCards[held - 1]; // the scene puts the drawn tile last
    return on_turn(scene.actionMask, scene.actionCard);
}

// A draw of kNoCard adds nothing and keeps m_drawn, but the turn is still played from the mask.
std::optional<SeatRequest> BotSeat::on_draw(uint8_t card, uint32_t mask, uint8_t action_card)
{
    if (card != kNoCard) {
        hand_add(m_hand, card);
        m_drawn = card;
    }
    return on_turn(mask, action_card);
}

// The order of the tests is the priority: a win goes before any gang, a CS gang before a plain
// one, and the discard is what remains. Both hu bits are answered with the single code ACT_HU.
std::optional<SeatRequest> BotSeat::on_turn(uint32_t mask, uint8_t action_card)
{
    if (mask & (ACT_HU | ACT_HU_ALT))
        return operate(ACT_HU, kNoCard);
    if (mask & ACT_CS_GANG)
        return operate(ACT_CS_GANG, action_card);
    if (mask & (ACT_GANG | ACT_BU))
        return operate(mask & ACT_GANG ? ACT_GANG : ACT_BU, action_card);
    return discard_request();
}

// Same priorities as on_turn, with the small hu ahead and peng and chi after the gangs. It ends in
// an explicit ACT_NULL, since declining an offer is itself an answer.
std::optional<SeatRequest> BotSeat::on_offer(uint32_t mask, uint8_t card)
{
    if (mask & ACT_XIAO_HU)
        return SeatRequest { SUB_C_XIAO_HU, bytes_of(CMD_C_XiaoHu { ACT_XIAO_HU, 0 }) };
    if (mask & (ACT_HU | ACT_HU_ALT))
        return operate(ACT_HU, kNoCard);
    if (mask & ACT_CS_GANG)
        return operate(ACT_CS_GANG, card);
    if (mask & (ACT_GANG | ACT_BU))
        return operate(mask & ACT_GANG ? ACT_GANG : ACT_BU, card);
    // The mask is tested first so that the waiting test runs only when there is a peng or chi to
    // weigh.
    if ((mask & (ACT_PENG | ACT_CHI_ANY)) && !m_eval.is_waiting(m_hand)) {
        if (mask & ACT_PENG)
            return operate(ACT_PENG, kNoCard);
        for (uint32_t bit : { ACT_CHI_LEFT, ACT_CHI_CENTER, ACT_CHI_RIGHT })
            if (mask & bit)
                return operate(bit, kNoCard);
    }
    return operate(ACT_NULL, kNoCard);
}

// Applies the seat's own claim to the hand. A gang comes in three forms: three tiles plus another
// seat's, four of its own, or one tile added to an earlier peng.
std::optional<SeatRequest> BotSeat::on_result(uint16_t provider, uint32_t code, uint8_t card)
{
    bool own_tile = provider == m_chair;
    // A single copy left in the hand means the other three already lie in a peng; a gang made
    // wholly from the hand would show four.
    bool added = own_tile && (code & kGangCodes) && m_hand.counts[card_index(card)] == 1;
    // A new group needs a free slot in weaves, while an added gang reuses the peng's slot and may
    // go ahead with the array full.
    if (m_hand.weave_count >= MAX_WEAVE && !added)
        return std::nullopt;
    if (code & kGangCodes) {
        if (code == ACT_CS_GANG)
            m_locked = true;
        if (!own_tile) {
            remove_claim_tiles(m_hand, code, card);
        } else if (!added) {
            hand_remove(m_hand, card, 4);
        } else {
            // An added gang: the peng becomes the gang.
            hand_remove(m_hand, card);
            for (uint8_t w = 0; w < m_hand.weave_count; ++w)
                if (m_hand.weaves[w].weaveKind == ACT_PENG && m_hand.weaves[w].centerCard == card)
                    m_hand.weaves[w].weaveKind = code;
            m_drawn = kNoCard;
            return std::nullopt;
        }
        // The third value is 0 when all four tiles were the seat's own and 1 when one was claimed.
        m_hand.weaves[m_hand.weave_count++] = { code, card, static_cast<uint8_t>(own_tile ? 0 : 1), provider };
        m_drawn = kNoCard;
        return std::nullopt; // a replacement draw follows
    }
    // When the hand lacks the tiles, it stays unchanged and no discard is sent.
    if (!remove_claim_tiles(m_hand, code, card))
        return std::nullopt;
    m_hand.weaves[m_hand.weave_count++] = { code, card, 1, provider };
    m_drawn = kNoCard;
    // No draw follows a peng or chi, so the discard is sent at once; m_drawn was cleared because
    // no tile is freshly drawn.
    return discard_request();
}

// Scores each kind of tile by how useful it looks, tries the lowest few with the waiting test, and
// falls back on the lowest. It changes no state, so it can be called at any time during a turn.
uint8_t BotSeat::choose_discard() const
{
    if ((m_locked || m_sea_bottom) && m_drawn != kNoCard)
        return m_drawn;
    struct Candidate {
        uint8_t card;
        int keep;
    };
    std::vector<Candidate> candidates;
    const auto& counts = m_hand.counts;
    bool changsha = m_eval.variant() == Variant::Changsha;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        uint8_t card = index_card(i);
        if (!counts[i] || m_eval.is_magic(card))
            continue;
        // A higher score means keep. A lone 5 between a 4 and a 6 gets 3 + 3 = 6, the same as a
        // bare pair; a lone 1 gets -1 and so goes before a lone honour at 0.
        int keep = counts[i] >= 3 ? 9 : counts[i] == 2 ? 6 : 0;
        if (i < SUIT_INDEX_COUNT) {
            // The tests on v keep neighbours within a suit: index 8 is the 9 of one suit and index
            // 9 the 1 of the next.
            uint8_t v = i % 9;
            if (v >= 1 && counts[i - 1])
                keep += 3;
            if (v <= 7 && counts[i + 1])
                keep += 3;
            if (v >= 2 && counts[i - 2])
                keep += 1;
            if (v <= 6 && counts[i + 2])
                keep += 1;
            if (v == 0 || v == 8)
                keep -= 1;
            if (changsha && counts[i] == 2 && (v == 1 || v == 4 || v == 7))
                keep += 2; // a 2/5/8 pair is worth keeping in Changsha
        }
        candidates.push_back({ card, keep });
    }
    // Only magic tiles are left, and one of them has to go.
    if (candidates.empty())
        return m_drawn != kNoCard ? m_drawn : hand_tiles(m_hand).back();
    // A stable sort keeps equal scores in index order, so the same hand gives the same discard.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.keep < b.keep; });
    // Only a hand with few loose tiles can be waiting after one discard; the waiting test is the
    // costly part of a decision, so it runs only then.
    std::size_t loose
        = std::count_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.keep <= 1; });
    if (loose <= 2) {
        std::size_t best_count = 0;
        uint8_t best = kNoCard;
        // Hongzhong compares how many tiles each discard would wait for, and the strict > leaves
        // ties with the looser tile. Changsha takes the first discard that leaves the hand
        // waiting, as listing its winning tiles costs a check_win for nearly every suited tile.
        for (std::size_t k = 0; k < std::min(kWaitingCandidates, candidates.size()); ++k) {
            Hand after = m_hand;
            hand_remove(after, candidates[k].card);
            if (!changsha) {
                std::size_t n = m_eval.winning_tiles(after).size();
                if (n > best_count) {
                    best_count = n;
                    best = candidates[k].card;
                }
            } else if (m_eval.is_waiting(after)) {
                return candidates[k].card;
            }
        }
        if (best != kNoCard)
            return best;
    }
    return candidates.front().card;
}

} // namespace kqmj::rules
