// The table: construction and rebuilding, the deal, the requests and the tile count.
// Turns, draws, small hu, sea-bottom and time-outs: TableTurn.cpp; claims and groups:
// TableClaims.cpp; records and restore: TableRecords.cpp; the end of a hand: TableSettlement.cpp.

#include "server/game/rules/Table.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameLogic.h"
#include "server/game/rules/TableMessages.h"
#include "server/game/rules/Table_internal.h"

#include <algorithm>
#include <bit>

namespace kqmj::rules {

using namespace KQMJ;
using namespace detail;

// Settings are put in range before the log copies them, so a table rebuilt from the log starts
// with the same values: a banker of 4 or more becomes seat 0, a base score of 0 becomes 1.
Table::Table(const TableConfig& config, Wall wall)
    : m_config(config)
    , m_eval(config.variant)
    , m_wall(std::move(wall))
{
    if (m_config.banker >= kSeats)
        m_config.banker = 0;
    if (m_config.base_score == 0)
        m_config.base_score = 1;
    // Copied before the first draw, because rebuild() has to deal the same tiles from the front
    // again.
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

// Replays the log through the public calls. This works because the table has no clock or outside
// input: the same wall and calls lead to the same states and wait ids, so a logged time-out still
// names the right wait. The deal has no log entry of its own, hence the explicit start().
std::optional<Table> Table::rebuild(const ActionLog& log)
{
    auto table = with_wall(log.config, log.wall);
    if (!table)
        return std::nullopt;
    table->start();
    for (const auto& entry : log.entries) {
        Outcome out = entry.kind == LogEntry::Kind::Request ? table->apply(entry.chair, entry.sub, entry.payload)
                                                            : table->timeout(entry.wait_id, entry.chairs);
        // Only accepted calls are logged, so a refusal here proves that the log and the table
        // disagree.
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

// Derives the awaited seats from the phase instead of storing them. Small hu and claims can wait
// for several seats at once; a turn or the sea-bottom offer waits for the current seat alone. With
// seats 1 and 3 unanswered, the mask is 2 + 8 = 10.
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
            // Seats start out as answered, so one that was offered nothing is not waited for.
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

// Gives each seat 13 tiles in one block, starting at the banker: with banker 2, the first 13 tiles
// go to seat 2 and the next to seats 3, 0 and 1. Play then begins, unless an opening hand has
// small-hu rights; in that case the first draw waits for the answers.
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
        // Fills the dealt list up to 14 entries; no seat has a fourteenth tile yet.
        dealt.push_back(kNoCard);
    }
    bool small_hu = false;
    // All offers are settled before any start message is built, since each message tells its chair
    // whether anyone at the table has a small hu.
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
        // Offers follow only after every chair has been sent its start message, so a chair gets
        // its tiles before it is asked about them.
        for (uint16_t c = 0; c < kSeats; ++c)
            if (!m_seats[c].answered)
                send_offer(c, out);
        new_wait();
        return;
    }
    begin_play(out);
}

// This draw is the banker's fourteenth tile, which makes the banker the first to act.
void Table::begin_play(Outcome& out)
{
    draw_for(m_config.banker, out, WinContext::SelfDrawn);
}

// --- requests ---

Outcome Table::apply(uint16_t chair, uint16_t sub, std::span<const uint8_t> payload)
{
    // Comes first because the handlers use the chair as an index into per-seat arrays.
    if (chair >= kSeats)
        return refuse("no such chair");
    if (m_phase == Phase::NotStarted || m_phase == Phase::Ended)
        return refuse("no hand in play");
    Outcome out;
    // Each case checks the record's size and values before its handler runs, so a malformed
    // payload is refused before it can change the table.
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
        // Only 0 is accepted: a client can leave trustee by this request but not enter it.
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
    // The single place where requests are logged, after the handler, so refused ones stay out and
    // a replay meets none of them.
    if (out.accepted)
        record({ LogEntry::Kind::Request, chair, sub, { payload.begin(), payload.end() }, 0, 0 });
    return out;
}

// Serves the seats the config marks as master. Accepted requests are logged like the others, so a
// rebuilt table holds the same choices.
Outcome Table::master(uint16_t chair, uint16_t sub, std::span<const uint8_t> payload)
{
    if (!m_config.master[chair])
        return refuse("master request from a seat without the master right");
    Outcome out;
    if (sub == SUB_C_MASTER_REQUEST) {
        if (!payload.empty())
            return refuse("master request: wrong size");
        m_master_open[chair] = true;
        to_one(out, chair, SUB_S_MASTER_HANDCARD, master_hands());
        to_one(out, chair, SUB_S_MASTER_LEFTCARD, master_wall(chair));
    } else if (sub == SUB_C_MASTER_CHECK_CARD) {
        CMD_C_MasterCheckCard request;
        if (!DecodeRecord(payload.data(), payload.size(), request))
            return refuse("master card: wrong size");
        uint8_t index = card_index(request.cardData);
        // The index test has to stand first, as it keeps the count lookup inside the array.
        if (index >= MAX_INDEX || m_wall.counts_left()[index] == 0)
            return refuse("master card: not in the wall");
        // Kept per chair and set before the reply is built; the bird count below is one value for
        // the whole table, so the latest request replaces an earlier one.
        m_master_next[chair] = request.cardData;
        to_one(out, chair, SUB_S_MASTER_LEFTCARD, master_wall(chair));
    } else {
        CMD_C_MasterBirdCount request;
        if (!DecodeRecord(payload.data(), payload.size(), request))
            return refuse("master birds: wrong size");
        // Tested before the range, since this value clears the choice instead of setting a count.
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
    // Counts the tiles found in each place by tile index, then compares the totals with the
    // variant's full set. Comparing per index also catches a swap that a plain total would miss,
    // such as one tile lost and another doubled.
    std::array<int, MAX_INDEX> seen {};
    auto count = [&](uint8_t tile, int copies = 1) {
        // Bytes that map to no tile index are skipped, which keeps an empty slot from writing past
        // the array.
        if (card_index(tile) < MAX_INDEX)
            seen[card_index(tile)] += copies;
    };
    for (const Seat& seat : m_seats) {
        for (uint8_t i = 0; i < MAX_INDEX; ++i)
            seen[i] += seat.hand.counts[i];
        for (uint8_t w = 0; w < seat.hand.weave_count; ++w) {
            const auto& weave = seat.hand.weaves[w];
            // A chi holds three different tiles, so the card logic lists them; the other groups
            // repeat their centre tile, three times for a peng and four for a gang.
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
    // Birds have left the wall by the time a result exists, so they are counted from there.
    if (m_result)
        for (uint8_t t : m_result->birds)
            count(t);
    std::array<int, MAX_INDEX> expected {};
    for (uint8_t t : Wall::full_set(m_config.variant))
        ++expected[card_index(t)];
    return seen == expected;
}

} // namespace kqmj::rules
