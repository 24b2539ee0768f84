// The table's records: per-chair messages, the scene-restore record and the master records.

#include "server/game/rules/Table.h"

#include "server/game/rules/TableMessages.h"

#include <algorithm>

namespace kqmj::rules {

using namespace KQMJ;

namespace {

// What another seat sees of a draw: a non-zero tile, so its hand and the wall count move.
constexpr uint8_t kHiddenDraw = 0x01;

// The bytes are copied as they are, so a hand's weave must keep the layout of CMD_WeaveItem.
// Entries past count are left as the caller set them.
void copy_weaves(const Hand& hand, CMD_WeaveItem (&out)[4], uint8_t& count)
{
    count = std::min<uint8_t>(hand.weave_count, MAX_WEAVE);
    for (uint8_t w = 0; w < count; ++w)
        std::memcpy(&out[w], &hand.weaves[w], sizeof(CMD_WeaveItem));
}

} // namespace

std::vector<uint8_t> game_options_record(uint8_t multiple, uint8_t option2)
{
    return bytes_of(CMD_S_GetGameOptions { multiple, option2 });
}

std::vector<uint8_t> status_free_record()
{
    return bytes_of(zeroed<CMD_S_StatusFree>());
}

// Each chair gets its own copy, appended after what the outcome already holds, so records keep the
// order of the calls.
void Table::to_all(Outcome& out, uint16_t sub, const std::vector<uint8_t>& bytes) const
{
    for (uint16_t c = 0; c < kSeats; ++c)
        out.messages.push_back({ c, sub, bytes });
}

void Table::to_one(Outcome& out, uint16_t chair, uint16_t sub, std::vector<uint8_t> bytes) const
{
    out.messages.push_back({ chair, sub, std::move(bytes) });
}

// The tile must already be in the drawer's hand, because the master records below are built from
// the current hands and wall.
void Table::send_draw(uint16_t chair, uint8_t card, uint32_t mask, uint8_t action_card, Outcome& out) const
{
    for (uint16_t c = 0; c < kSeats; ++c) {
        auto draw = zeroed<CMD_S_SendCard>();
        // If chair 2 draws 0x15, chair 2 receives 0x15 and the other three 0x01. Mask and action
        // tile likewise go to the drawer alone.
        draw.card = c == chair ? card : (card ? kHiddenDraw : kNoCard);
        draw.actionMask = c == chair ? mask : 0;
        draw.currentChair = chair;
        draw.actionCard = c == chair ? action_card : kNoCard;
        to_one(out, c, SUB_S_SEND_CARD, bytes_of(draw));
    }
    // A master who opened its panel sees the hands and the wall move on.
    for (uint16_t c = 0; c < kSeats; ++c) {
        // These follow the draw records, and only chairs whose panel is open receive them.
        if (!m_master_open[c])
            continue;
        to_one(out, c, SUB_S_MASTER_HANDCARD, master_hands());
        to_one(out, c, SUB_S_MASTER_LEFTCARD, master_wall(c));
    }
}

// Serves both the first offer and its repeat from pending_for, so it reads the seat's stored offer
// and not arguments.
void Table::send_offer(uint16_t chair, Outcome& out) const
{
    auto notify = zeroed<CMD_S_OperateNotify>();
    notify.actionMask = m_seats[chair].offer;
    // A small hu concerns the whole hand, so no tile is named.
    notify.actionCard = m_phase == Phase::SmallHu ? kNoCard : m_seats[chair].offer_card;
    to_one(out, chair, SUB_S_OPERATE_NOTIFY, bytes_of(notify));
}

void Table::send_gang_score(uint16_t chair, uint8_t card, const std::array<int64_t, kSeats>& delta, Outcome& out) const
{
    // Not read by the client: the gang's points per chair (before the base score), its maker
    // and its tile.
    auto record = zeroed<CMD_S_GangScore>();
    // Four chairs of eight bytes fill offsets 0 to 31, the two-byte chair takes 32 and 33, and the
    // tile comes at 34.
    std::memcpy(record.unused, delta.data(), sizeof(int64_t) * kSeats);
    std::memcpy(record.unused + 32, &chair, sizeof chair);
    record.unused[34] = card;
    to_all(out, SUB_S_GANG_SCORE, bytes_of(record));
}

// The scene as one seat may see it: full tiles for itself, but only discards, weaves and the lock
// flag for the others. A chair out of range gets an empty vector.
std::vector<uint8_t> Table::status_play(uint16_t chair) const
{
    auto status = zeroed<CMD_S_StatusPlay>();
    if (chair >= kSeats)
        return {};
    const Seat& self = m_seats[chair];
    status.bankerChair = m_config.banker;
    // The zeroed record would otherwise name chair 0, which is a real seat.
    status.currentChair = INVALID_CHAIR;
    status.outCardChair = INVALID_CHAIR;
    status.leftCardCount = m_wall.left();
    switch (m_phase) {
    case Phase::Turn:
        status.currentChair = m_current;
        // Once the offer is passed m_turn_offer is 0, so a seat that returns later is not shown it
        // again.
        if (chair == m_current && m_turn_offer) {
            status.actionMask = m_turn_offer;
            status.actionCard = m_turn_card;
        }
        break;
    case Phase::SeaBottom:
        status.currentChair = m_current;
        break;
    case Phase::SmallHu:
    case Phase::Claims:
        if (!self.answered) {
            status.actionMask = self.offer;
            status.actionCard = self.offer_card;
        }
        // A robbed tile and the CS gang reveal are not discards, so no out card is shown for them.
        if (m_phase == Phase::Claims && (m_source == ClaimSource::Discard || m_source == ClaimSource::SeaBottom)) {
            status.outCardChair = m_provider;
            status.outCard = m_claim_cards[0];
        }
        break;
    default:
        break;
    }
    for (uint16_t c = 0; c < kSeats; ++c) {
        const Seat& seat = m_seats[c];
        // The count is capped together with the copy, so the record never announces more discards
        // than it carries. Beyond 60 the oldest are the ones kept.
        uint8_t n = static_cast<uint8_t>(std::min<std::size_t>(seat.discards.size(), 60));
        status.discardCount[c] = n;
        std::copy_n(seat.discards.begin(), n, status.discardCards[c]);
        copy_weaves(seat.hand, status.weaves[c], status.weaveCount[c]);
        status.hasCSGang[c] = seat.locked ? 1 : 0;
    }
    // Its own tiles: the drawn tile last, as the client's hand model expects the new tile there.
    auto tiles = hand_tiles(self.hand);
    if (self.drawn != kNoCard) {
        auto drawn = std::find(tiles.begin(), tiles.end(), self.drawn);
        // Moves one copy to the end and keeps the order of the rest: 1 2 3 5 with 2 drawn becomes
        // 1 3 5 2.
        if (drawn != tiles.end())
            std::rotate(drawn, drawn + 1, tiles.end());
    }
    status.handCount = static_cast<uint8_t>(std::min<std::size_t>(tiles.size(), MAX_COUNT));
    std::copy_n(tiles.begin(), status.handCount, status.handCards);
    return bytes_of(status);
}

// Rebuilds from the current state the prompts a seat still has to answer, with nothing stored for
// the purpose and no change to the table. An answered seat gets no prompt, only the trustee marks.
std::vector<Outgoing> Table::pending_for(uint16_t chair) const
{
    Outcome out;
    if (chair >= kSeats)
        return {};
    const Seat& self = m_seats[chair];
    if ((m_phase == Phase::SmallHu || m_phase == Phase::Claims) && !self.answered) {
        // As in open_claims, the maker's chance travels in the reveal record and not in an offer.
        if (m_phase == Phase::Claims && m_source == ClaimSource::CSGang && chair == m_provider) {
            auto reveal = zeroed<CMD_S_SendCard_CSGang>();
            reveal.card1 = m_claim_cards[0];
            reveal.card2 = m_claim_cards[1];
            reveal.actionMask = self.offer;
            reveal.chair = chair;
            to_one(out, chair, SUB_S_SEND_CARD_CSGANG, bytes_of(reveal));
        } else {
            send_offer(chair, out);
        }
    }
    // offer_sea_bottom told all seats; the repeat goes only to the one that must answer.
    if (m_phase == Phase::SeaBottom && chair == m_current)
        to_one(out, chair, SUB_S_USE_HAIDI, bytes_of(CMD_S_UseHaiDi { chair }));
    for (uint16_t c = 0; c < kSeats; ++c)
        if (m_seats[c].trustee)
            to_one(out, chair, SUB_S_TRUSTEE, bytes_of(CMD_S_Trustee { 1, c }));
    return std::move(out.messages);
}

// Nothing is hidden here, so a caller must decide who may receive it, as send_draw does by
// m_master_open.
std::vector<uint8_t> Table::master_hands() const
{
    std::vector<MasterHandCardInfo> hands;
    for (uint16_t c = 0; c < kSeats; ++c)
        hands.push_back({ c, hand_tiles(m_seats[c].hand) });
    return EncodeMasterHandCard(hands);
}

std::vector<uint8_t> Table::master_wall(uint16_t chair) const
{
    auto record = zeroed<MasterLeftCard>();
    auto counts = m_wall.counts_left();
    std::copy(counts.begin(), counts.end(), record.leftCount);
    // The tile set for this chair's next draw; draw_for resets it to kNoCard when it uses it.
    record.checkCard = m_master_next[chair];
    return bytes_of(record);
}

} // namespace kqmj::rules
