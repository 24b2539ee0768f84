// The turn: draws, the offers on a drawn tile, discards, self gangs, small hu, the sea-bottom
// tile, trustee and time-outs.

#include "server/game/rules/Table.h"

#include "server/game/rules/TableMessages.h"
#include "server/game/rules/Table_internal.h"

#include <algorithm>
#include <bit>

namespace kqmj::rules {

using namespace KQMJ;
using namespace detail;

// --- draws and the turn ---

void Table::draw_for(uint16_t chair, Outcome& out, WinContext context)
{
    // The flag is read and cleared at once, so it covers this one draw and cannot leak into a
    // later turn.
    bool replacement = context == WinContext::GangReplacement || m_replacement_draw;
    m_replacement_draw = false;
    if (m_wall.left() == 0) {
        finish(std::nullopt, INVALID_CHAIR, kNoCard, 0, out);
        return;
    }
    // The last Changsha tile is offered round the table instead of being drawn, unless it is
    // needed as a gang replacement.
    if (m_config.variant == Variant::Changsha && m_wall.left() == 1 && !replacement) {
        m_sea_bottom_offers = 0;
        offer_sea_bottom(chair, out);
        return;
    }
    if (uint8_t steer = m_master_next[chair]) {
        m_wall.bring_to_front(steer);
        // The choice holds for a single draw.
        m_master_next[chair] = kNoCard;
    }
    uint8_t tile = m_wall.draw();
    Seat& seat = m_seats[chair];
    // The tile must be in the hand and the step recorded before offer_turn, which checks the win
    // on the full hand; the first-draw right later counts these steps.
    hand_add(seat.hand, tile);
    seat.drawn = tile;
    m_replay.steps.push_back({ replay_step::Draw, chair, chair, 0, tile });
    offer_turn(chair, tile, context, out);
}

// Shared by normal draws and the taken sea-bottom tile. An empty mask still opens the turn,
// because the seat has to discard in any case.
void Table::offer_turn(uint16_t chair, uint8_t card, WinContext context, Outcome& out)
{
    Seat& seat = m_seats[chair];
    m_phase = Phase::Turn;
    m_current = chair;
    m_turn_context = context;
    m_turn_card = card;
    uint32_t mask = 0;
    uint8_t action_card = card;
    if (m_eval.check_win(seat.hand, card, context).wins)
        mask |= ACT_HU;
    // A locked hand may not change its tiles, and a gang needs a tile left in the wall to replace
    // it.
    if (!seat.locked && context != WinContext::SeaBottomDrawn && m_wall.left() >= 1) {
        auto gangs = m_eval.self_gang_tiles(seat.hand);
        if (!gangs.empty()) {
            // With a hu on offer the action tile stays the drawn one, since that is the tile that
            // wins.
            if (!(mask & ACT_HU))
                action_card = gangs.front();
            if (m_config.variant == Variant::Hongzhong) {
                mask |= ACT_GANG;
            } else {
                mask |= ACT_BU;
                // Looks for a gang that keeps the hand waiting. If the first gang tile does not
                // and the second does, the second becomes the action tile. It is only a
                // suggestion: turn_operate accepts any tile that can form the gang.
                for (uint8_t g : gangs) {
                    if (m_wall.left() >= 2 && m_eval.waiting_after_gang(seat.hand, g, false)) {
                        mask |= ACT_CS_GANG;
                        if (!(mask & ACT_HU))
                            action_card = g;
                        break;
                    }
                }
            }
        }
    }
    m_turn_offer = mask;
    if (mask)
        m_turn_card = action_card;
    send_draw(chair, card, mask, mask ? action_card : kNoCard, out);
    new_wait();
}

// All checks come before the first change, so a refused discard leaves the table as it was. The
// call then runs on through the claims, and with no offers the outcome already holds the next
// seat's draw.
Outcome Table::discard(uint16_t chair, uint8_t card)
{
    if (m_phase != Phase::Turn || chair != m_current)
        return refuse("discard out of turn");
    Seat& seat = m_seats[chair];
    uint8_t index = card_index(card);
    // The range is tested first, because the index is used to read the counts.
    if (index >= MAX_INDEX || seat.hand.counts[index] == 0)
        return refuse("discard of a tile not held");
    bool forced = seat.locked || m_turn_context == WinContext::SeaBottomDrawn;
    // After chi or peng there is no drawn tile, and the rule does not apply.
    if (forced && seat.drawn != kNoCard && card != seat.drawn)
        return refuse("a locked hand discards the tile it drew");
    Outcome out;
    out.accepted = true;
    hand_remove(seat.hand, card);
    seat.discards.push_back(card);
    seat.drawn = kNoCard;
    // Discarding gives up any hu or gang still on offer.
    m_turn_offer = 0;
    ++m_discard_total;
    m_last_discard_chair = chair;
    m_last_discard = card;
    to_all(out, SUB_S_OUT_CARD, bytes_of(CMD_S_OutCard { chair, card }));
    m_replay.steps.push_back({ replay_step::Discard, chair, chair, 0, card });
    // Set before open_claims, which works out the offers from it. The tile is also in the discards
    // by now, where a successful claim takes it back.
    m_claim_cards = { card, kNoCard };
    open_claims(
        m_turn_context == WinContext::SeaBottomDrawn ? ClaimSource::SeaBottom : ClaimSource::Discard, chair, out);
    return out;
}

Outcome Table::operate(uint16_t chair, const OperateCardRequest& request)
{
    uint32_t code = request.operateCode;
    // The later tests of an offer against the code rely on a single bit; with two bits, one
    // offered action could carry another along.
    if (code != 0 && !std::has_single_bit(code))
        return refuse("an operation names one action");
    if (code == ACT_HU_ALT) // the second hu bit means hu, as on the client
        code = ACT_HU;
    if (m_phase == Phase::Turn && chair == m_current)
        return turn_operate(chair, code, request.operateCard);
    if (m_phase == Phase::Claims)
        return claim_answer(chair, code, request.operateCard, request.csGangIndex);
    return refuse("no operation is offered now");
}

// The offer alone is not trusted for a gang, since it holds action bits but not tiles, so the tile
// is looked up again in the hand.
Outcome Table::turn_operate(uint16_t chair, uint32_t code, uint8_t card)
{
    Seat& seat = m_seats[chair];
    if (code == ACT_NULL) {
        if (m_turn_offer == 0)
            return refuse("nothing offered to pass");
        Outcome out;
        out.accepted = true;
        // Passing keeps the turn: the seat still has to discard, and a second pass is refused
        // because the offer is now empty.
        m_turn_offer = 0;
        return out;
    }
    if (code == ACT_HU) {
        if (!(m_turn_offer & ACT_HU))
            return refuse("hu not offered");
        uint8_t tile = seat.drawn;
        WinCheck check = m_eval.check_win(seat.hand, tile, m_turn_context);
        if (!check.wins)
            return refuse("the hand does not win");
        Outcome out;
        out.accepted = true;
        // Winner and provider are the same chair, which makes finish treat the win as self-drawn.
        win(chair, chair, tile, check.rights | situational_rights(chair, m_turn_context), out);
        return out;
    }
    if (!(code & kGangCodes))
        return refuse("chi and peng are claims on a discard");
    if (!(m_turn_offer & code))
        return refuse("that gang is not offered");
    auto gangs = m_eval.self_gang_tiles(seat.hand);
    if (std::find(gangs.begin(), gangs.end(), card) == gangs.end())
        return refuse("no gang on that tile");
    // The offer needs only one suitable gang, and the seat may name another, so the waiting test
    // is repeated for the named tile.
    if (code == ACT_CS_GANG && (m_wall.left() < 2 || !m_eval.waiting_after_gang(seat.hand, card, false)))
        return refuse("the hand would not be waiting after that CS gang");
    Outcome out;
    out.accepted = true;
    m_turn_offer = 0;
    uint8_t index = card_index(card);
    // A single held copy means the gang extends a peng. Taking it out now lets a robber have it,
    // and the zero count later tells complete_self_gang that this is an added gang. m_rob_kind
    // keeps the chosen kind until the claims pass.
    if (seat.hand.counts[index] == 1) {
        // An added gang may be robbed first.
        hand_remove(seat.hand, card);
        seat.drawn = kNoCard;
        m_rob_kind = code;
        m_claim_cards = { card, kNoCard };
        open_claims(ClaimSource::RobGang, chair, out);
        return out;
    }
    // Four tiles from the hand give the others nothing to rob, so no claims are opened.
    complete_self_gang(chair, code, card, out);
    return out;
}

// Reached directly for four held tiles, or from after_claims_passed when nobody robbed an added
// gang. It ends by handing the maker its replacement or the CS gang reveal.
void Table::complete_self_gang(uint16_t chair, uint32_t kind, uint8_t card, Outcome& out)
{
    Seat& seat = m_seats[chair];
    Hand& hand = seat.hand;
    auto* peng = std::find_if(hand.weaves.begin(), hand.weaves.begin() + hand.weave_count,
        [&](const auto& w) { return w.weaveKind == ACT_PENG && w.centerCard == card; });
    bool added = peng != hand.weaves.begin() + hand.weave_count && hand.counts[card_index(card)] == 0;
    if (added) {
        // The peng is turned into the gang in place, so it keeps its provider and the weave count
        // does not grow.
        peng->weaveKind = kind;
        peng->isPublic = 1;
        ++seat.stats[stat::ExposedGangs];
    } else {
        hand_remove(hand, card, 4);
        hand.weaves[hand.weave_count++] = { kind, card, 0, chair };
        ++seat.stats[stat::ConcealedGangs];
    }
    seat.drawn = kNoCard;
    m_rob_kind = 0;
    to_all(out, SUB_S_OPERATE_RESULT, bytes_of(CMD_S_OperateResult { chair, chair, kind, card }));
    m_replay.steps.push_back({ replay_step::Operation, chair, chair, kind, card });
    if (m_config.variant == Variant::Hongzhong) {
        std::array<int64_t, kSeats> delta {};
        for (uint16_t c = 0; c < kSeats; ++c)
            if (c != chair)
                delta[c] = added ? -1 : -2;
        delta[chair] = added ? 3 : 6;
        for (uint16_t c = 0; c < kSeats; ++c)
            m_gang_points[c] += delta[c];
        send_gang_score(chair, card, delta, out);
        draw_for(chair, out, WinContext::GangReplacement);
        return;
    }
    if (kind == ACT_CS_GANG) {
        reveal_cs_gang(chair, out);
        return;
    }
    m_replacement_draw = true;
    draw_for(chair, out, WinContext::SelfDrawn);
}

// --- small hu and sea-bottom ---

Outcome Table::small_hu_answer(uint16_t chair, bool declare)
{
    // A seat answers once, and the last answer starts play within the same call.
    Seat& seat = m_seats[chair];
    if (m_phase != Phase::SmallHu || seat.answered)
        return refuse("no small hu is offered to this seat");
    Outcome out;
    out.accepted = true;
    seat.answered = true;
    seat.offer = 0;
    if (declare) {
        // The rights are worked out from the hand again, and declaring shows that whole hand to
        // the table.
        seat.small_hu = m_eval.small_hu_rights(seat.hand);
        auto record = zeroed<CMD_S_XiaoHu>();
        record.chair = chair;
        record.xiaoHuRight = seat.small_hu;
        auto tiles = hand_tiles(seat.hand);
        record.cardCount = static_cast<uint8_t>(tiles.size());
        std::copy(tiles.begin(), tiles.end(), record.cards);
        to_all(out, SUB_S_XIAO_HU, bytes_of(record));
    }
    if (std::all_of(m_seats.begin(), m_seats.end(), [](const Seat& s) { return s.answered; }))
        begin_play(out);
    return out;
}

// The tile stays in the wall while it is offered. The counter, reset by draw_for, records how many
// seats have been asked.
void Table::offer_sea_bottom(uint16_t chair, Outcome& out)
{
    m_phase = Phase::SeaBottom;
    m_current = chair;
    ++m_sea_bottom_offers;
    to_all(out, SUB_S_USE_HAIDI, bytes_of(CMD_S_UseHaiDi { chair }));
    new_wait();
}

Outcome Table::sea_bottom_answer(uint16_t chair, bool take)
{
    if (m_phase != Phase::SeaBottom || chair != m_current)
        return refuse("the sea-bottom tile is not offered to this seat");
    Outcome out;
    out.accepted = true;
    if (!take) {
        // If chair 2 is asked first, then 3, 0 and 1 follow. When chair 1 refuses the counter is
        // 4, and the hand ends without a winner.
        if (m_sea_bottom_offers >= kSeats)
            finish(std::nullopt, INVALID_CHAIR, kNoCard, 0, out);
        else
            offer_sea_bottom(next_chair(chair), out);
        return out;
    }
    // Taking it empties the wall, so the discard that follows either gives another seat the win or
    // ends the hand.
    uint8_t tile = m_wall.draw();
    Seat& seat = m_seats[chair];
    hand_add(seat.hand, tile);
    seat.drawn = tile;
    m_replay.steps.push_back({ replay_step::Draw, chair, chair, 0, tile });
    // Not a win (or the hu is passed): the taker must discard this very tile.
    offer_turn(chair, tile, WinContext::SeaBottomDrawn, out);
    return out;
}

// --- trustee and time-outs ---

Outcome Table::cancel_trustee(uint16_t chair)
{
    if (!m_seats[chair].trustee)
        return refuse("the seat is not in trustee");
    Outcome out;
    out.accepted = true;
    set_trustee(chair, false, out);
    return out;
}

// Changes and announces the flag without acting for the seat; timeout calls auto_play for that.
void Table::set_trustee(uint16_t chair, bool on, Outcome& out)
{
    m_seats[chair].trustee = on;
    to_all(out, SUB_S_TRUSTEE, bytes_of(CMD_S_Trustee { static_cast<uint8_t>(on ? 1 : 0), chair }));
}

// Both masks hold one bit per chair. With seats 0100 awaited and chairs 0110 reported, only chair
// 2 is acted for. A wait_id that is no longer current is refused.
Outcome Table::timeout(uint32_t wait_id, uint8_t chairs)
{
    if (m_phase == Phase::NotStarted || m_phase == Phase::Ended || wait_id != m_wait_id)
        return refuse("no such wait");
    Wait w = wait();
    uint8_t due = static_cast<uint8_t>(w.seats & chairs);
    if (!due)
        return refuse("nobody of those chairs is awaited");
    Outcome out;
    out.accepted = true;
    for (uint16_t c = 0; c < kSeats; ++c) {
        // Acting for one seat may end the wait (a claim resolved, the hand won).
        if (!(due & (1u << c)) || m_wait_id != wait_id || !(wait().seats & (1u << c)))
            continue;
        // A seat already in trustee is not announced again.
        if (!m_seats[c].trustee)
            set_trustee(c, true, out);
        auto_play(c, out);
    }
    record({ LogEntry::Kind::Timeout, 0, 0, {}, wait_id, chairs });
    return out;
}

// Plays through the same calls as a real answer, so all their checks apply. It declares small hu,
// takes an offered hu, passes other claims and refuses the sea-bottom tile.
void Table::auto_play(uint16_t chair, Outcome& out)
{
    Seat& seat = m_seats[chair];
    switch (m_phase) {
    case Phase::SmallHu:
        merge(out, small_hu_answer(chair, true));
        return;
    case Phase::Claims:
        merge(out, claim_answer(chair, (seat.offer & ACT_HU) ? ACT_HU : ACT_NULL, kNoCard, 0));
        return;
    case Phase::SeaBottom:
        merge(out, sea_bottom_answer(chair, false));
        return;
    case Phase::Turn: {
        // Offered gangs are left alone and the turn goes on to a discard, which drops them.
        if (m_turn_offer & ACT_HU) {
            merge(out, turn_operate(chair, ACT_HU, kNoCard));
            return;
        }
        // The drawn tile is preferred, and for a locked hand it is the only one discard accepts.
        uint8_t tile = seat.drawn;
        if (tile == kNoCard) {
            auto tiles = hand_tiles(seat.hand);
            // After chi or peng nothing was drawn, so the last tile that is not magic goes. A hand
            // of nothing but magic tiles gives up its last one.
            auto keep = std::find_if(tiles.rbegin(), tiles.rend(), [&](uint8_t t) { return !m_eval.is_magic(t); });
            tile = keep != tiles.rend() ? *keep : tiles.back();
        }
        merge(out, discard(chair, tile));
        return;
    }
    default:
        return;
    }
}

} // namespace kqmj::rules
