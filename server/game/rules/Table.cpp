// The table's flow: deal, small hu, turns, claims, gangs, sea-bottom and time-outs.
// Messages and restore: TableRecords.cpp; the end of a hand: TableSettlement.cpp.

#include "server/game/rules/Table.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "server/game/rules/TableMessages.h"

#include <algorithm>
#include <bit>

namespace kqmj::rules {

using namespace KQMJ;

namespace {

constexpr uint32_t kGangCodes = ACT_GANG | ACT_BU | ACT_CS_GANG;

uint8_t claim_rank(uint32_t code)
{
    if (code & (ACT_HU | ACT_HU_ALT))
        return 4;
    if (code & kGangCodes)
        return 3;
    if (code & ACT_PENG)
        return 2;
    if (code & ACT_CHI_ANY)
        return 1;
    return 0;
}

void merge(Outcome& into, Outcome&& from)
{
    for (auto& message : from.messages)
        into.messages.push_back(std::move(message));
}

} // namespace

Table::Table(const TableConfig& config, Wall wall)
    : m_config(config)
    , m_eval(config.variant)
    , m_wall(std::move(wall))
{
    if (m_config.banker >= kSeats)
        m_config.banker = 0;
    if (m_config.base_score == 0)
        m_config.base_score = 1;
    m_dealt_wall = m_wall.tiles();
    m_log.config = m_config;
    m_log.wall = m_dealt_wall;
}

Table::Table(const TableConfig& config, uint32_t seed)
    : Table(config, Wall::shuffled(config.variant, seed))
{
}

std::optional<Table> Table::with_wall(const TableConfig& config, const std::vector<uint8_t>& wall)
{
    auto stacked = Wall::stacked(config.variant, wall);
    if (!stacked)
        return std::nullopt;
    return Table(config, std::move(*stacked));
}

std::optional<Table> Table::rebuild(const ActionLog& log)
{
    auto table = with_wall(log.config, log.wall);
    if (!table)
        return std::nullopt;
    table->start();
    for (const auto& entry : log.entries) {
        Outcome out = entry.kind == LogEntry::Kind::Request ? table->apply(entry.chair, entry.sub, entry.payload)
                                                            : table->timeout(entry.wait_id, entry.chairs);
        if (!out.accepted)
            return std::nullopt; // not this table's log
    }
    return table;
}

Outcome Table::refuse(std::string reason)
{
    Outcome out;
    out.reason = std::move(reason);
    return out;
}

void Table::record(LogEntry entry)
{
    m_log.entries.push_back(std::move(entry));
}

void Table::new_wait()
{
    ++m_wait_id;
}

Wait Table::wait() const
{
    Wait w;
    w.id = m_wait_id;
    w.phase = m_phase;
    for (uint16_t c = 0; c < kSeats; ++c) {
        const Seat& seat = m_seats[c];
        bool awaited = false;
        switch (m_phase) {
        case Phase::SmallHu:
        case Phase::Claims:
            awaited = !seat.answered;
            break;
        case Phase::Turn:
        case Phase::SeaBottom:
            awaited = c == m_current;
            break;
        default:
            break;
        }
        if (awaited)
            w.seats |= static_cast<uint8_t>(1u << c);
        if (seat.trustee)
            w.trustee |= static_cast<uint8_t>(1u << c);
    }
    return w;
}

// --- start ---

Outcome Table::start()
{
    if (m_phase != Phase::NotStarted)
        return refuse("the hand has started already");
    Outcome out;
    out.accepted = true;
    deal(out);
    return out;
}

void Table::deal(Outcome& out)
{
    for (uint8_t k = 0; k < kSeats; ++k) {
        uint16_t chair = static_cast<uint16_t>((m_config.banker + k) % kSeats);
        auto& dealt = m_replay.dealt[chair];
        for (uint8_t t = 0; t < 13; ++t) {
            uint8_t tile = m_wall.draw();
            hand_add(m_seats[chair].hand, tile);
        }
        dealt = hand_tiles(m_seats[chair].hand);
        dealt.push_back(kNoCard);
    }
    bool small_hu = false;
    for (uint16_t c = 0; c < kSeats; ++c) {
        Seat& seat = m_seats[c];
        if (m_eval.small_hu_rights(seat.hand)) {
            seat.offer = ACT_XIAO_HU;
            seat.answered = false;
            small_hu = true;
        }
    }
    for (uint16_t c = 0; c < kSeats; ++c) {
        auto start = zeroed<CMD_S_GameStart>();
        start.bankerChair = m_config.banker;
        start.currentChair = m_config.banker;
        start.actionMask = m_seats[c].offer;
        auto tiles = hand_tiles(m_seats[c].hand);
        std::copy(tiles.begin(), tiles.end(), start.cards);
        start.leftCardCount = m_wall.left();
        start.xiaoHuPhase = small_hu ? 1 : 0;
        to_one(out, c, SUB_S_GAME_START, bytes_of(start));
    }
    if (small_hu) {
        m_phase = Phase::SmallHu;
        for (uint16_t c = 0; c < kSeats; ++c)
            if (!m_seats[c].answered)
                send_offer(c, out);
        new_wait();
        return;
    }
    begin_play(out);
}

void Table::begin_play(Outcome& out)
{
    draw_for(m_config.banker, out, WinContext::SelfDrawn);
}

// --- draws and the turn ---

void Table::draw_for(uint16_t chair, Outcome& out, WinContext context)
{
    bool replacement = context == WinContext::GangReplacement || m_replacement_draw;
    m_replacement_draw = false;
    if (m_wall.left() == 0) {
        finish(std::nullopt, INVALID_CHAIR, kNoCard, 0, out);
        return;
    }
    if (m_config.variant == Variant::Changsha && m_wall.left() == 1 && !replacement) {
        m_sea_bottom_offers = 0;
        offer_sea_bottom(chair, out);
        return;
    }
    if (uint8_t steer = m_master_next[chair]) {
        m_wall.bring_to_front(steer);
        m_master_next[chair] = kNoCard;
    }
    uint8_t tile = m_wall.draw();
    Seat& seat = m_seats[chair];
    hand_add(seat.hand, tile);
    seat.drawn = tile;
    m_replay.steps.push_back({ replay_step::Draw, chair, chair, 0, tile });
    offer_turn(chair, tile, context, out);
}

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
    if (!seat.locked && context != WinContext::SeaBottomDrawn && m_wall.left() >= 1) {
        auto gangs = m_eval.self_gang_tiles(seat.hand);
        if (!gangs.empty()) {
            if (!(mask & ACT_HU))
                action_card = gangs.front();
            if (m_config.variant == Variant::Hongzhong) {
                mask |= ACT_GANG;
            } else {
                mask |= ACT_BU;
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

Outcome Table::discard(uint16_t chair, uint8_t card)
{
    if (m_phase != Phase::Turn || chair != m_current)
        return refuse("discard out of turn");
    Seat& seat = m_seats[chair];
    uint8_t index = card_index(card);
    if (index >= MAX_INDEX || seat.hand.counts[index] == 0)
        return refuse("discard of a tile not held");
    bool forced = seat.locked || m_turn_context == WinContext::SeaBottomDrawn;
    if (forced && seat.drawn != kNoCard && card != seat.drawn)
        return refuse("a locked hand discards the tile it drew");
    Outcome out;
    out.accepted = true;
    hand_remove(seat.hand, card);
    seat.discards.push_back(card);
    seat.drawn = kNoCard;
    m_turn_offer = 0;
    ++m_discard_total;
    m_last_discard_chair = chair;
    m_last_discard = card;
    to_all(out, SUB_S_OUT_CARD, bytes_of(CMD_S_OutCard { chair, card }));
    m_replay.steps.push_back({ replay_step::Discard, chair, chair, 0, card });
    m_claim_cards = { card, kNoCard };
    open_claims(
        m_turn_context == WinContext::SeaBottomDrawn ? ClaimSource::SeaBottom : ClaimSource::Discard, chair, out);
    return out;
}

Outcome Table::operate(uint16_t chair, const OperateCardRequest& request)
{
    uint32_t code = request.operateCode;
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

Outcome Table::turn_operate(uint16_t chair, uint32_t code, uint8_t card)
{
    Seat& seat = m_seats[chair];
    if (code == ACT_NULL) {
        if (m_turn_offer == 0)
            return refuse("nothing offered to pass");
        Outcome out;
        out.accepted = true;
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
    if (code == ACT_CS_GANG && (m_wall.left() < 2 || !m_eval.waiting_after_gang(seat.hand, card, false)))
        return refuse("the hand would not be waiting after that CS gang");
    Outcome out;
    out.accepted = true;
    m_turn_offer = 0;
    uint8_t index = card_index(card);
    if (seat.hand.counts[index] == 1) {
        // An added gang may be robbed first.
        hand_remove(seat.hand, card);
        seat.drawn = kNoCard;
        m_rob_kind = code;
        m_claim_cards = { card, kNoCard };
        open_claims(ClaimSource::RobGang, chair, out);
        return out;
    }
    complete_self_gang(chair, code, card, out);
    return out;
}

void Table::complete_self_gang(uint16_t chair, uint32_t kind, uint8_t card, Outcome& out)
{
    Seat& seat = m_seats[chair];
    Hand& hand = seat.hand;
    auto* peng = std::find_if(hand.weaves.begin(), hand.weaves.begin() + hand.weave_count,
        [&](const auto& w) { return w.weaveKind == ACT_PENG && w.centerCard == card; });
    bool added = peng != hand.weaves.begin() + hand.weave_count && hand.counts[card_index(card)] == 0;
    if (added) {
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

// --- claims ---

uint32_t Table::claim_offer(uint16_t chair, uint8_t& card) const
{
    const Seat& seat = m_seats[chair];
    uint8_t tile = m_claim_cards[0];
    card = tile;
    auto wins_on = [&](uint8_t t, WinContext context) {
        if (t == kNoCard || m_eval.is_magic(t))
            return false;
        Hand with = seat.hand;
        return hand_add(with, t) && m_eval.check_win(with, t, context).wins;
    };
    switch (m_source) {
    case ClaimSource::CSGang: {
        WinContext context = chair == m_provider ? WinContext::GangReplacement : WinContext::CSGangOther;
        for (uint8_t t : m_claim_cards) {
            if (wins_on(t, context)) {
                card = t;
                return ACT_HU;
            }
        }
        return 0;
    }
    case ClaimSource::RobGang:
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
    if (seat.locked)
        return mask;
    if (m_eval.can_peng(seat.hand, tile))
        mask |= ACT_PENG;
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

Outcome Table::claim_answer(uint16_t chair, uint32_t code, uint8_t card, uint8_t index)
{
    Seat& seat = m_seats[chair];
    if (seat.answered)
        return refuse("nothing offered to this seat");
    if (code != ACT_NULL && !(seat.offer & code))
        return refuse("that action is not offered");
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

void Table::try_resolve_claims(Outcome& out)
{
    std::optional<uint16_t> best;
    for (uint16_t c = 0; c < kSeats; ++c) {
        const Seat& seat = m_seats[c];
        if (!seat.answered || seat.answer == 0)
            continue;
        if (!best || claim_rank(seat.answer) > claim_rank(m_seats[*best].answer)
            || (claim_rank(seat.answer) == claim_rank(m_seats[*best].answer)
                && distance(m_provider, c) < distance(m_provider, *best)))
            best = c;
    }
    for (uint16_t c = 0; c < kSeats; ++c) {
        const Seat& seat = m_seats[c];
        if (seat.answered)
            continue;
        if (!best)
            return;
        uint8_t could = claim_rank(seat.offer), has = claim_rank(m_seats[*best].answer);
        if (could > has || (could == has && distance(m_provider, c) < distance(m_provider, *best)))
            return;
    }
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
        if (m_source == ClaimSource::CSGang && chair == m_provider)
            context = WinContext::GangReplacement;
        // The winning tile joins the winner's hand; the other CS gang tile goes to the maker's discards.
        if (m_source == ClaimSource::Discard || m_source == ClaimSource::SeaBottom)
            m_seats[m_provider].discards.pop_back();
        if (m_source == ClaimSource::RobGang) // the replay shows the robbed tile leave the maker
            m_replay.steps.push_back({ replay_step::Discard, m_provider, m_provider, 0, tile });
        if (m_source == ClaimSource::CSGang) {
            uint8_t other = tile == m_claim_cards[0] ? m_claim_cards[1] : m_claim_cards[0];
            m_seats[m_provider].discards.push_back(other);
            m_replay.steps.push_back({ replay_step::Draw, m_provider, m_provider, 0, tile });
            if (chair != m_provider)
                m_replay.steps.push_back({ replay_step::Discard, m_provider, m_provider, 0, tile });
        }
        hand_add(seat.hand, tile);
        m_claim_cards = {};
        WinCheck check = m_eval.check_win(seat.hand, tile, context);
        win(chair, chair == m_provider ? chair : m_provider, tile, check.rights | situational_rights(chair, context),
            out);
        return;
    }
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

void Table::after_claims_passed(Outcome& out)
{
    switch (m_source) {
    case ClaimSource::Discard:
        draw_for(next_chair(m_provider), out, WinContext::SelfDrawn);
        return;
    case ClaimSource::RobGang: {
        uint16_t maker = m_provider;
        uint8_t tile = m_claim_cards[0];
        m_claim_cards = {};
        complete_self_gang(maker, m_rob_kind, tile, out);
        return;
    }
    case ClaimSource::CSGang: {
        Seat& maker = m_seats[m_provider];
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
    hand.weaves[hand.weave_count++] = { kind, card, 1, provider };
    m_claimed_before_discard = true;
    to_all(out, SUB_S_OPERATE_RESULT, bytes_of(CMD_S_OperateResult { chair, provider, kind, card }));
    m_replay.steps.push_back({ replay_step::Operation, chair, provider, kind, card });
    if (kind & kGangCodes) {
        if (m_config.variant == Variant::Hongzhong) {
            std::array<int64_t, kSeats> delta {};
            delta[provider] = -3;
            delta[chair] = 3;
            for (uint16_t c = 0; c < kSeats; ++c)
                m_gang_points[c] += delta[c];
            send_gang_score(chair, card, delta, out);
            draw_for(chair, out, WinContext::GangReplacement);
        } else if (kind == ACT_CS_GANG) {
            reveal_cs_gang(chair, out);
        } else {
            m_replacement_draw = true;
            draw_for(chair, out, WinContext::SelfDrawn);
        }
        return;
    }
    m_phase = Phase::Turn;
    m_current = chair;
    m_turn_offer = 0;
    m_turn_card = kNoCard;
    m_turn_context = WinContext::SelfDrawn;
    seat.drawn = kNoCard;
    new_wait();
}

void Table::reveal_cs_gang(uint16_t chair, Outcome& out)
{
    m_seats[chair].locked = true;
    m_claim_cards = { m_wall.draw(), m_wall.draw() };
    open_claims(ClaimSource::CSGang, chair, out);
}

// --- small hu and sea-bottom ---

Outcome Table::small_hu_answer(uint16_t chair, bool declare)
{
    Seat& seat = m_seats[chair];
    if (m_phase != Phase::SmallHu || seat.answered)
        return refuse("no small hu is offered to this seat");
    Outcome out;
    out.accepted = true;
    seat.answered = true;
    seat.offer = 0;
    if (declare) {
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
        if (m_sea_bottom_offers >= kSeats)
            finish(std::nullopt, INVALID_CHAIR, kNoCard, 0, out);
        else
            offer_sea_bottom(next_chair(chair), out);
        return out;
    }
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

void Table::set_trustee(uint16_t chair, bool on, Outcome& out)
{
    m_seats[chair].trustee = on;
    to_all(out, SUB_S_TRUSTEE, bytes_of(CMD_S_Trustee { static_cast<uint8_t>(on ? 1 : 0), chair }));
}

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
        if (!m_seats[c].trustee)
            set_trustee(c, true, out);
        auto_play(c, out);
    }
    record({ LogEntry::Kind::Timeout, 0, 0, {}, wait_id, chairs });
    return out;
}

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
        if (m_turn_offer & ACT_HU) {
            merge(out, turn_operate(chair, ACT_HU, kNoCard));
            return;
        }
        uint8_t tile = seat.drawn;
        if (tile == kNoCard) {
            auto tiles = hand_tiles(seat.hand);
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

// --- requests ---

Outcome Table::apply(uint16_t chair, uint16_t sub, std::span<const uint8_t> payload)
{
    if (chair >= kSeats)
        return refuse("no such chair");
    if (m_phase == Phase::NotStarted || m_phase == Phase::Ended)
        return refuse("no hand in play");
    Outcome out;
    switch (sub) {
    case SUB_C_OUT_CARD: {
        CMD_C_OutCard request;
        if (!DecodeRecord(payload.data(), payload.size(), request))
            return refuse("discard: wrong size");
        out = discard(chair, request.cardData);
        break;
    }
    case SUB_C_OPERATE_CARD: {
        OperateCardRequest request;
        if (!DecodeRecord(payload.data(), payload.size(), request))
            return refuse("operate: wrong size");
        out = operate(chair, request);
        break;
    }
    case SUB_C_TRUSTEE: {
        CMD_C_Trustee request;
        if (!DecodeRecord(payload.data(), payload.size(), request) || request.trustee != 0)
            return refuse("cancel trustee: wrong record");
        out = cancel_trustee(chair);
        break;
    }
    case SUB_C_XIAO_HU: {
        CMD_C_XiaoHu request;
        if (!DecodeRecord(payload.data(), payload.size(), request)
            || (request.action != 0 && request.action != ACT_XIAO_HU))
            return refuse("small hu: wrong record");
        out = small_hu_answer(chair, request.action == ACT_XIAO_HU);
        break;
    }
    case SUB_C_USE_HAIDI: {
        CMD_C_UseHaiDi request;
        if (!DecodeRecord(payload.data(), payload.size(), request) || request.take > 1)
            return refuse("sea-bottom: wrong record");
        out = sea_bottom_answer(chair, request.take == 1);
        break;
    }
    case SUB_C_MASTER_REQUEST:
    case SUB_C_MASTER_CHECK_CARD:
    case SUB_C_MASTER_BIRD_COUNT:
        out = master(chair, sub, payload);
        break;
    default:
        return refuse("not a table request");
    }
    if (out.accepted)
        record({ LogEntry::Kind::Request, chair, sub, { payload.begin(), payload.end() }, 0, 0 });
    return out;
}

Outcome Table::master(uint16_t chair, uint16_t sub, std::span<const uint8_t> payload)
{
    if (!m_config.master[chair])
        return refuse("master request from a seat without the master right");
    Outcome out;
    if (sub == SUB_C_MASTER_REQUEST) {
        if (!payload.empty())
            return refuse("master request: wrong size");
        to_one(out, chair, SUB_S_MASTER_HANDCARD, master_hands());
        to_one(out, chair, SUB_S_MASTER_LEFTCARD, master_wall(chair));
    } else if (sub == SUB_C_MASTER_CHECK_CARD) {
        CMD_C_MasterCheckCard request;
        if (!DecodeRecord(payload.data(), payload.size(), request))
            return refuse("master card: wrong size");
        uint8_t index = card_index(request.cardData);
        if (index >= MAX_INDEX || m_wall.counts_left()[index] == 0)
            return refuse("master card: not in the wall");
        m_master_next[chair] = request.cardData;
        to_one(out, chair, SUB_S_MASTER_LEFTCARD, master_wall(chair));
    } else {
        CMD_C_MasterBirdCount request;
        if (!DecodeRecord(payload.data(), payload.size(), request))
            return refuse("master birds: wrong size");
        if (request.birdCount == MASTER_NO_BIRD)
            m_master_birds.reset();
        else if (request.birdCount >= 1 && request.birdCount <= kMaxBirds)
            m_master_birds = request.birdCount;
        else
            return refuse("master birds: count out of range");
    }
    out.accepted = true;
    return out;
}

// --- invariants ---

bool Table::tiles_conserved() const
{
    std::array<int, MAX_INDEX> seen {};
    auto count = [&](uint8_t tile, int copies = 1) {
        if (card_index(tile) < MAX_INDEX)
            seen[card_index(tile)] += copies;
    };
    for (const Seat& seat : m_seats) {
        for (uint8_t i = 0; i < MAX_INDEX; ++i)
            seen[i] += seat.hand.counts[i];
        for (uint8_t w = 0; w < seat.hand.weave_count; ++w) {
            const auto& weave = seat.hand.weaves[w];
            if (weave.weaveKind & ACT_CHI_ANY) {
                uint8_t cards[4];
                uint8_t n = FvSingleton<CGameLogic>::Instance().GetWeaveCard(weave.weaveKind, weave.centerCard, cards);
                for (uint8_t k = 0; k < n; ++k)
                    count(cards[k]);
            } else {
                count(weave.centerCard, weave.weaveKind == ACT_PENG ? 3 : 4);
            }
        }
        for (uint8_t t : seat.discards)
            count(t);
    }
    // A robbed gang's tile and the CS gang tiles are nowhere else while they are on offer.
    if (m_phase == Phase::Claims && (m_source == ClaimSource::RobGang || m_source == ClaimSource::CSGang))
        for (uint8_t t : m_claim_cards)
            count(t);
    for (uint8_t t : m_wall.remaining())
        count(t);
    if (m_result)
        for (uint8_t t : m_result->birds)
            count(t);
    std::array<int, MAX_INDEX> expected {};
    for (uint8_t t : Wall::full_set(m_config.variant))
        ++expected[card_index(t)];
    return seen == expected;
}

} // namespace kqmj::rules
