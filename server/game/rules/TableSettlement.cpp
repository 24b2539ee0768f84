// The end of a hand: rights, birds, scores and the settlement records (RULES.md sections 11-14).

#include "server/game/rules/Table.h"

#include "server/game/rules/TableMessages.h"

#include <algorithm>
#include <bit>

namespace kqmj::rules {

using namespace KQMJ;

namespace {

// These rights set the Changsha price, and any one of them makes win drop PingHu.
constexpr uint32_t kChangshaBigRights = right::PengPengHu | right::JiangJiangHu | right::QingYiSe | right::QiXiaoDui
    | right::HaoHuaQiXiaoDui | right::QuanQiuRen | right::GangShangKaiHua | right::QiangGangHu | right::GangShangPao
    | right::HaiDiLaoYue | right::HaiDiPao | right::TianHu | right::DiHu;

// Changsha: 6 per big right (the luxury seven pairs counts twice); 0 for an ordinary hand.
int64_t changsha_big_value(uint32_t rights)
{
    // Two different big rights without the luxury pairs give 12; the luxury right alone counts as
    // two and also gives 12.
    int64_t big = std::popcount(rights & kChangshaBigRights);
    if (rights & right::HaoHuaQiXiaoDui)
        ++big;
    return 6 * big;
}

} // namespace

// Rights that come from how the winning tile arrived and not from the hand; callers join them to
// those of check_win. It must run before win adds the Hu step, since two cases count the replay
// steps.
uint32_t Table::situational_rights(uint16_t winner, WinContext context) const
{
    bool changsha = m_config.variant == Variant::Changsha;
    switch (context) {
    case WinContext::GangReplacement:
        return right::GangShangKaiHua;
    case WinContext::RobGang:
        return right::QiangGangHu;
    case WinContext::CSGangOther:
        return changsha ? right::GangShangPao : 0;
    case WinContext::SeaBottomDrawn:
        return changsha ? right::HaiDiLaoYue : 0;
    case WinContext::SeaBottomOther:
        return changsha ? right::HaiDiPao : 0;
    case WinContext::SelfDrawn:
        // The banker's first draw is the only step so far.
        return winner == m_config.banker && m_replay.steps.size() == 1 ? right::TianHu : 0;
    // Two steps mean the banker's first draw and its first discard, so any draw or claim in
    // between rules this right out.
    case WinContext::Discard:
        return changsha && m_provider == m_config.banker && m_replay.steps.size() == 2 ? right::DiHu : 0;
    }
    return 0;
}

// The Hu step is added before finish, because finish copies the replay into the result.
void Table::win(uint16_t winner, uint16_t provider, uint8_t card, uint32_t rights, Outcome& out)
{
    if (m_config.variant == Variant::Changsha && (rights & kChangshaBigRights))
        rights &= ~right::PingHu;
    m_replay.steps.push_back({ replay_step::Hu, winner, provider, 0, card });
    finish(winner, provider, card, rights & right::KnownMask, out);
}

// Every end of a hand passes here. Without a winner there are no birds, win points or gang points,
// but small hu is still paid and the banker stays.
void Table::finish(std::optional<uint16_t> winner, uint16_t provider, uint8_t card, uint32_t rights, Outcome& out)
{
    m_phase = Phase::Ended;
    m_current = INVALID_CHAIR;
    for (auto& seat : m_seats) {
        seat.offer = 0;
        seat.answered = true;
    }
    new_wait();
    const int64_t base = m_config.base_score;
    HandResult r;
    r.winner = winner;
    r.provider = winner ? provider : INVALID_CHAIR;
    r.hu_card = card;
    r.next_banker = winner ? *winner : m_config.banker;
    std::array<int64_t, kSeats> win_points {}, small_points {}, gang_points {};

    for (uint16_t c = 0; c < kSeats; ++c) {
        r.small_hu[c] = m_seats[c].small_hu;
        // Each right earns 2 points from every other seat: with two rights each is 4, so the seat
        // gains 12 and the others lose 4 apiece.
        int64_t each = 2 * std::popcount(m_seats[c].small_hu);
        for (uint16_t o = 0; o < kSeats; ++o) {
            if (o == c)
                continue;
            small_points[c] += each;
            small_points[o] -= each;
        }
    }

    if (winner) {
        uint16_t w = *winner;
        r.rights[w] = rights;
        uint8_t birds = m_master_birds.value_or(bird_count_of(m_config.rule_word));
        // A short wall gives fewer birds, so the draws below cannot run past its end.
        birds = std::min<uint8_t>({ birds, kMaxBirds, m_wall.left() });
        for (uint8_t b = 0; b < birds; ++b) {
            uint8_t bird = m_wall.draw();
            r.birds.push_back(bird);
            uint8_t value = bird & 0x0F;
            // Counting starts at the winner with 1 and goes round the table. With winner 2, a bird
            // of value 5 gives (2 + 4 % 4) % 4 = 2, the winner itself, and value 7 gives chair 0.
            if (m_config.variant == Variant::Changsha)
                ++r.bird_hits[(w + (value - 1) % kSeats) % kSeats];
            else if (value == 1 || value == 5 || value == 9)
                ++r.bird_hits[w];
        }
        // All three others pay a self-drawn win; otherwise only the provider does.
        bool self_drawn = provider == w;
        std::vector<uint16_t> payers;
        for (uint16_t c = 0; c < kSeats; ++c)
            if (c != w && (self_drawn || c == provider))
                payers.push_back(c);
        for (uint16_t payer : payers) {
            int64_t pay;
            if (m_config.variant == Variant::Changsha) {
                int64_t value = changsha_big_value(rights);
                if (value == 0)
                    value = self_drawn ? 2 : 1;
                // Hits on the winner and on this payer both raise the price: one big right with
                // one hit on each is 6 * 3 = 18.
                pay = value * (1 + r.bird_hits[w] + r.bird_hits[payer]);
            } else {
                int64_t value = (rights & right::SiHongZhong) ? 4 : 2;
                // Birds add here where Changsha multiplies. A plain hand with one hit is 2 + 2 =
                // 4, and after a robbed gang the one payer gives 4 * 3 = 12.
                pay = value + 2 * r.bird_hits[w];
                if (rights & right::QiangGangHu)
                    pay *= kSeats - 1; // the robbed seat pays for all three
            }
            win_points[payer] -= pay;
            win_points[w] += pay;
        }
        // Gang points collected during the hand count only if somebody wins; after a drawn hand
        // they stay zero.
        if (m_config.variant == Variant::Hongzhong)
            gang_points = m_gang_points;
        // Counted before the loop below copies the statistics into the result.
        ++m_seats[w].stats[self_drawn ? stat::SelfDrawnWins : stat::DiscardWins];
        if (!self_drawn)
            ++m_seats[provider].stats[stat::FedWins];
    }

    auto end = zeroed<CMD_S_GameEnd>();
    for (uint16_t c = 0; c < kSeats; ++c) {
        r.small_hu_score[c] = base * small_points[c];
        r.gang_points[c] = gang_points[c];
        // The base score multiplies all three parts here, while the gang points are also reported
        // on their own without it.
        r.total[c] = base * (win_points[c] + small_points[c] + gang_points[c]);
        std::copy(m_seats[c].stats.begin(), m_seats[c].stats.end(), r.stats[c].begin());

        auto tiles = hand_tiles(m_seats[c].hand);
        end.handCount[c] = static_cast<uint8_t>(std::min<std::size_t>(tiles.size(), MAX_COUNT));
        std::copy_n(tiles.begin(), end.handCount[c], end.handCards[c]);
        // Only the winner's entry names the provider; the others hold INVALID_CHAIR.
        end.provideChair[c] = winner && c == *winner ? provider : INVALID_CHAIR;
        end.huRightA[c] = r.small_hu[c];
        end.huRightC[c] = r.rights[c];
        end.scoreAdjust[c] = r.small_hu_score[c];
        end.totalScore[c] = r.total[c];
        end.gangScore[c] = gang_points[c];
        end.weaveCount[c] = m_seats[c].hand.weave_count;
        std::memcpy(end.weaves[c], m_seats[c].hand.weaves.data(), sizeof(CMD_WeaveItem) * m_seats[c].hand.weave_count);
        end.birdHits[c] = r.bird_hits[c];
    }
    end.birdCount = static_cast<uint8_t>(r.birds.size());
    std::copy(r.birds.begin(), r.birds.end(), end.birdCards);
    end.birdHitTotal = winner ? r.bird_hits[*winner] : 0;

    if (winner)
        to_all(out, SUB_S_CHI_HU, bytes_of(CMD_S_ChiHu { *winner, provider, card, {} }));
    to_all(out, SUB_S_GAME_END, bytes_of(end));
    auto last = zeroed<CMD_S_GameEnd_LastCard>();
    // Taken after the birds were drawn, so those tiles are not listed again.
    auto left = m_wall.remaining();
    last.count = static_cast<uint8_t>(std::min<std::size_t>(left.size(), sizeof last.cards));
    std::copy_n(left.begin(), last.count, last.cards);
    to_all(out, SUB_S_GAME_END_LAST_CARD, bytes_of(last));

    r.replay = m_replay;
    m_result = std::move(r);
}

} // namespace kqmj::rules
