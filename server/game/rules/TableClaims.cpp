// Claims on a tile (a discard, a robbed gang, the CS gang reveal, the sea-bottom tile): offers,
// answers, their resolution by rank, and the groups they make.

#include "server/game/rules/Table.h"

#include "server/game/rules/TableMessages.h"
#include "server/game/rules/Table_internal.h"

#include <algorithm>
#include <bit>

namespace kqmj::rules {

using namespace KQMJ;
using namespace detail;

// --- claims ---

uint32_t Table::claim_offer(uint16_t chair, uint8_t& card) const
{
    // Offers depend on the tiles in m_claim_cards and on m_source and m_provider, so all three
    // must be set before the call. Zero means the seat has nothing to answer. The card result
    // starts as the first tile and changes only when a CS gang win is found.
    const Seat& seat = m_seats[chair];
    uint8_t tile = m_claim_cards[0];
    card = tile;
    // The win is tried on a copy of the hand, so the seat keeps its tiles. An empty slot or a
    // magic tile is never offered as a win.
    auto wins_on = [&](uint8_t t, WinContext context) {
        if (t == kNoCard || m_eval.is_magic(t))
            return false;
        Hand with = seat.hand;
        return hand_add(with, t) && m_eval.check_win(with, t, context).wins;
    };
    switch (m_source) {
    case ClaimSource::CSGang: {
        WinContext context = chair == m_provider ? WinContext::GangReplacement : WinContext::CSGangOther;
        // The first winning tile becomes the offered one. If both win, claim_answer still lets the
        // seat name the second.
        for (uint8_t t : m_claim_cards) {
            if (wins_on(t, context)) {
                card = t;
                return ACT_HU;
            }
        }
        return 0;
    }
    case ClaimSource::RobGang:
        // Robbing and the sea-bottom discard allow hu alone, and the provider cannot claim its own
        // tile.
        return chair != m_provider && wins_on(tile, WinContext::RobGang) ? ACT_HU : 0;
    case ClaimSource::SeaBottom:
        return chair != m_provider && wins_on(tile, WinContext::SeaBottomOther) ? ACT_HU : 0;
    case ClaimSource::Discard:
        break;
    }
    if (chair == m_provider)
        return 0;
    uint32_t mask = 0;
    bool may_hu = m_config.variant == Variant::Changsha || m_config.discard_win;
    if (may_hu && wins_on(tile, WinContext::Discard))
        mask |= ACT_HU;
    // A locked hand may still win, but peng, gang or chi would change its tiles, so it gets no
    // further than hu.
    if (seat.locked)
        return mask;
    if (m_eval.can_peng(seat.hand, tile))
        mask |= ACT_PENG;
    // An ordinary gang needs one replacement tile in the wall. A CS gang reveals two, so it needs
    // two, and the hand must also be waiting once the gang is made.
    if (m_wall.left() >= 1 && m_eval.can_gang_discard(seat.hand, tile)) {
        if (m_config.variant == Variant::Hongzhong) {
            mask |= ACT_GANG;
        } else {
            mask |= ACT_BU;
            if (m_wall.left() >= 2 && m_eval.waiting_after_gang(seat.hand, tile, true))
                mask |= ACT_CS_GANG;
        }
    }
    if (chair == next_chair(m_provider))
        mask |= m_eval.chi_mask(seat.hand, tile);
    return mask;
}

// Callers fill m_claim_cards first. Every seat's earlier offer and answer is overwritten, and a
// seat with no offer counts as answered so that the resolution never waits for it.
void Table::open_claims(ClaimSource source, uint16_t provider, Outcome& out)
{
    m_source = source;
    m_provider = provider;
    bool any = false;
    for (uint16_t c = 0; c < kSeats; ++c) {
        Seat& seat = m_seats[c];
        uint8_t card = kNoCard;
        seat.offer = claim_offer(c, card);
        seat.offer_card = card;
        seat.answered = seat.offer == 0;
        seat.answer = 0;
        any = any || seat.offer != 0;
    }
    if (source == ClaimSource::CSGang) {
        // The maker learns its own chance in the reveal record; the others by an offer.
        for (uint16_t c = 0; c < kSeats; ++c) {
            auto reveal = zeroed<CMD_S_SendCard_CSGang>();
            reveal.card1 = m_claim_cards[0];
            reveal.card2 = m_claim_cards[1];
            reveal.actionMask = c == provider ? m_seats[c].offer : 0;
            reveal.chair = provider;
            to_one(out, c, SUB_S_SEND_CARD_CSGANG, bytes_of(reveal));
        }
    }
    // With no offer at all the claims go straight to the result of everybody passing, without
    // entering the Claims phase.
    if (!any) {
        after_claims_passed(out);
        return;
    }
    m_phase = Phase::Claims;
    for (uint16_t c = 0; c < kSeats; ++c)
        if (!m_seats[c].answered && !(source == ClaimSource::CSGang && c == provider))
            send_offer(c, out);
    new_wait();
}

// A refusal leaves the seat untouched. An accepted answer is stored and the resolution tried at
// once, so this same call may end the claims and carry the next draw or the settlement in its
// outcome.
Outcome Table::claim_answer(uint16_t chair, uint32_t code, uint8_t card, uint8_t index)
{
    Seat& seat = m_seats[chair];
    // This also refuses seats that were offered nothing, and it limits a seat to one answer per
    // opening.
    if (seat.answered)
        return refuse("nothing offered to this seat");
    if (code != ACT_NULL && !(seat.offer & code))
        return refuse("that action is not offered");
    // The tile is checked for gangs only. For hu, peng and chi the offered tile is used whatever
    // the request names.
    if ((code & kGangCodes) && card != kNoCard && card != seat.offer_card)
        return refuse("a gang names the offered tile");
    Outcome out;
    out.accepted = true;
    seat.answered = true;
    seat.answer = code;
    seat.answer_card = seat.offer_card;
    if (m_source == ClaimSource::CSGang && code != ACT_NULL) {
        // The named tile when it wins, else the other one (the offer's card wins for sure).
        uint8_t named = m_claim_cards[index == 1 ? 1 : 0];
        Hand with = seat.hand;
        WinContext context = chair == m_provider ? WinContext::GangReplacement : WinContext::CSGangOther;
        if (hand_add(with, named) && m_eval.check_win(with, named, context).wins)
            seat.answer_card = named;
    }
    try_resolve_claims(out);
    return out;
}

// Called after each answer; it returns without effect while an open seat could still change the
// result. The first pass finds the best answer so far, the second looks for such a seat.
void Table::try_resolve_claims(Outcome& out)
{
    std::optional<uint16_t> best;
    for (uint16_t c = 0; c < kSeats; ++c) {
        const Seat& seat = m_seats[c];
        if (!seat.answered || seat.answer == 0)
            continue;
        // The higher rank wins and a tie goes to the seat nearer the provider: of two hu answers
        // at distances 1 and 3, the one at distance 1 is taken.
        if (!best || claim_rank(seat.answer) > claim_rank(m_seats[*best].answer)
            || (claim_rank(seat.answer) == claim_rank(m_seats[*best].answer)
                && distance(m_provider, c) < distance(m_provider, *best)))
            best = c;
    }
    for (uint16_t c = 0; c < kSeats; ++c) {
        const Seat& seat = m_seats[c];
        if (seat.answered)
            continue;
        // With nothing but passes so far, any open seat may still claim, so all must answer.
        if (!best)
            return;
        uint8_t could = claim_rank(seat.offer), has = claim_rank(m_seats[*best].answer);
        // Suppose the best answer sits at distance 2. An open seat of equal rank at distance 1
        // holds up the result, one at distance 3 does not, and one of higher rank does so from
        // anywhere.
        if (could > has || (could == has && distance(m_provider, c) < distance(m_provider, *best)))
            return;
    }
    // The result is fixed from here on. Marking all seats answered makes claim_answer refuse late
    // ones, while the stored answers stay readable below.
    for (auto& seat : m_seats) {
        seat.offer = 0;
        seat.answered = true;
    }
    if (!best) {
        after_claims_passed(out);
        return;
    }
    uint16_t chair = *best;
    Seat& seat = m_seats[chair];
    uint32_t code = seat.answer;
    uint8_t tile = seat.answer_card;
    if (code == ACT_HU) {
        WinContext context = claim_context();
        // claim_context speaks for the other seats, so the maker winning on its own reveal needs
        // its own context, the same one claim_offer used.
        if (m_source == ClaimSource::CSGang && chair == m_provider)
            context = WinContext::GangReplacement;
        // The winning tile joins the winner's hand; the other CS gang tile goes to the maker's discards.
        if (m_source == ClaimSource::Discard || m_source == ClaimSource::SeaBottom)
            m_seats[m_provider].discards.pop_back();
        // The robbed tile left the maker's hand in turn_operate and never reached its discards, so
        // there is nothing to pop.
        if (m_source == ClaimSource::RobGang) // the replay shows the robbed tile leave the maker
            m_replay.steps.push_back({ replay_step::Discard, m_provider, m_provider, 0, tile });
        if (m_source == ClaimSource::CSGang) {
            // If both tiles are equal this picks the second, which is the same value, so the
            // result still holds.
            uint8_t other = tile == m_claim_cards[0] ? m_claim_cards[1] : m_claim_cards[0];
            m_seats[m_provider].discards.push_back(other);
            m_replay.steps.push_back({ replay_step::Draw, m_provider, m_provider, 0, tile });
            if (chair != m_provider)
                m_replay.steps.push_back({ replay_step::Discard, m_provider, m_provider, 0, tile });
        }
        hand_add(seat.hand, tile);
        m_claim_cards = {};
        WinCheck check = m_eval.check_win(seat.hand, tile, context);
        // When the maker wins on its own reveal, winner and provider are the same chair, and
        // finish settles that as a self-drawn win.
        win(chair, chair == m_provider ? chair : m_provider, tile, check.rights | situational_rights(chair, context),
            out);
        return;
    }
    // Only a discard is offered for chi, peng or gang, so the provider's last discard is the
    // claimed tile.
    make_weave(chair, code, tile, m_provider, out);
}

WinContext Table::claim_context() const
{
    switch (m_source) {
    case ClaimSource::RobGang:
        return WinContext::RobGang;
    case ClaimSource::CSGang:
        return WinContext::CSGangOther;
    case ClaimSource::SeaBottom:
        return WinContext::SeaBottomOther;
    case ClaimSource::Discard:
        break;
    }
    return WinContext::Discard;
}

// Reached both when nobody had an offer and when everyone passed. Each source resumes its own
// interrupted step; the sea-bottom tile has no next step and ends the hand without a winner.
void Table::after_claims_passed(Outcome& out)
{
    switch (m_source) {
    case ClaimSource::Discard:
        draw_for(next_chair(m_provider), out, WinContext::SelfDrawn);
        return;
    case ClaimSource::RobGang: {
        // Maker and tile are copied out first, because the cards are cleared here and completing
        // the gang may open new claims that overwrite both members.
        uint16_t maker = m_provider;
        uint8_t tile = m_claim_cards[0];
        m_claim_cards = {};
        complete_self_gang(maker, m_rob_kind, tile, out);
        return;
    }
    case ClaimSource::CSGang: {
        Seat& maker = m_seats[m_provider];
        // The two tiles went from the wall into m_claim_cards and never entered the maker's hand,
        // so they are added to its discards with no removal.
        maker.discards.push_back(m_claim_cards[0]);
        maker.discards.push_back(m_claim_cards[1]);
        to_all(out, SUB_S_OUT_CARD_CSGANG,
            bytes_of(CMD_S_OutCard_CSGang { m_provider, m_claim_cards[0], m_claim_cards[1] }));
        for (uint8_t t : m_claim_cards) {
            m_replay.steps.push_back({ replay_step::Draw, m_provider, m_provider, 0, t });
            m_replay.steps.push_back({ replay_step::Discard, m_provider, m_provider, 0, t });
        }
        m_claim_cards = {};
        m_last_discard_chair = INVALID_CHAIR;
        m_last_discard = kNoCard;
        draw_for(next_chair(m_provider), out, WinContext::SelfDrawn);
        return;
    }
    case ClaimSource::SeaBottom:
        finish(std::nullopt, INVALID_CHAIR, kNoCard, 0, out);
        return;
    }
}

// The claimed tile must still be the last of the provider's discards, where discard put it just
// before opening the claims.
void Table::make_weave(uint16_t chair, uint32_t kind, uint8_t card, uint16_t provider, Outcome& out)
{
    Seat& seat = m_seats[chair];
    Hand& hand = seat.hand;
    m_seats[provider].discards.pop_back();
    m_last_discard_chair = INVALID_CHAIR;
    m_last_discard = kNoCard;
    remove_claim_tiles(hand, kind, card); // held: the claim was offered on this hand
    if (kind & kGangCodes)
        ++seat.stats[stat::ExposedGangs];
    // The 1 marks the weave as public; a gang made from four held tiles gets 0 in
    // complete_self_gang.
    hand.weaves[hand.weave_count++] = { kind, card, 1, provider };
    m_claimed_before_discard = true;
    to_all(out, SUB_S_OPERATE_RESULT, bytes_of(CMD_S_OperateResult { chair, provider, kind, card }));
    m_replay.steps.push_back({ replay_step::Operation, chair, provider, kind, card });
    if (kind & kGangCodes) {
        if (m_config.variant == Variant::Hongzhong) {
            std::array<int64_t, kSeats> delta {};
            // The discarder alone pays the 3 points, so the four deltas sum to zero.
            delta[provider] = -3;
            delta[chair] = 3;
            for (uint16_t c = 0; c < kSeats; ++c)
                m_gang_points[c] += delta[c];
            send_gang_score(chair, card, delta, out);
            draw_for(chair, out, WinContext::GangReplacement);
        } else if (kind == ACT_CS_GANG) {
            reveal_cs_gang(chair, out);
        } else {
            // The flag lets draw_for take the last tile instead of offering it round, while the
            // SelfDrawn context keeps the win from earning the gang right.
            m_replacement_draw = true;
            draw_for(chair, out, WinContext::SelfDrawn);
        }
        return;
    }
    // After chi or peng the claimer discards without drawing. Clearing drawn and the offer leaves
    // discard as its only move.
    m_phase = Phase::Turn;
    m_current = chair;
    m_turn_offer = 0;
    m_turn_card = kNoCard;
    m_turn_context = WinContext::SelfDrawn;
    seat.drawn = kNoCard;
    new_wait();
}

// The lock lasts beyond the reveal: later offers leave out chi, peng and gang, and discard accepts
// only the drawn tile. Both ways here have checked that two tiles remain in the wall.
void Table::reveal_cs_gang(uint16_t chair, Outcome& out)
{
    m_seats[chair].locked = true;
    m_claim_cards = { m_wall.draw(), m_wall.draw() };
    open_claims(ClaimSource::CSGang, chair, out);
}

} // namespace kqmj::rules
