// The table's game messages (main 200) into the rules engine: a hand dealt from a seed is driven
// by arbitrary requests from any chair, by the bots' own well-formed answers (so play goes deep)
// and by timer expiries. After every accepted call every tile must still be in exactly one
// place and every message must go to a real chair; at the end the table rebuilt from its action
// log must be the same table.
//
// Input: one byte of settings (bit 0: Changsha, bit 1: hu on a discard, bits 2-3: the banker),
// the rule word and the wall seed (u32 LE each), then steps: a byte below 0x80 is a request from
// chair (byte & 3) followed by a message record (fuzz/support/MessageSplit.h, main ignored);
// 0x80-0xBF lets every bot with an answer send it; 0xC0 and above runs out the current wait
// for the chairs in its low four bits.

#include "fuzz/support/MessageSplit.h"

#include "server/game/rules/BotSeat.h"
#include "server/game/rules/Table.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

using namespace kqmj::rules;

constexpr std::uint16_t kMains[] = { 200 };

struct Driver {
    Table& table;
    std::array<BotSeat, 4> bots;
    std::array<std::optional<SeatRequest>, 4> answers {};

    void take(const Outcome& outcome)
    {
        if (!outcome.accepted) {
            if (!outcome.messages.empty())
                std::abort(); // a refusal changes nothing and tells nobody
            return;
        }
        if (!table.tiles_conserved())
            std::abort();
        for (const Outgoing& message : outcome.messages) {
            if (message.chair >= 4)
                std::abort();
            if (auto answer = bots[message.chair].on_message(message.sub, message.bytes))
                answers[message.chair] = std::move(answer);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsplit::Reader input(data, size);
    const std::uint8_t settings = input.byte();
    TableConfig config;
    config.variant = (settings & 1) ? Variant::Changsha : Variant::Hongzhong;
    config.discard_win = (settings & 2) != 0;
    config.banker = static_cast<std::uint16_t>((settings >> 2) & 3);
    config.rule_word = input.u32();
    const std::uint32_t seed = input.u32();

    Table table(config, seed);
    Driver driver { table,
        { BotSeat(config.variant, 0), BotSeat(config.variant, 1), BotSeat(config.variant, 2),
            BotSeat(config.variant, 3) } };
    driver.take(table.start());

    fuzzsplit::Message message;
    while (!input.done()) {
        const std::uint8_t step = input.byte();
        if (step < 0x80) {
            if (!input.next(kMains, message))
                break;
            driver.take(table.apply(static_cast<std::uint16_t>(step & 3), message.sub, message.payload()));
        } else if (step < 0xC0) {
            for (std::uint16_t chair = 0; chair < 4; ++chair) {
                if (auto answer = std::exchange(driver.answers[chair], std::nullopt))
                    driver.take(table.apply(chair, answer->sub, answer->payload));
            }
        } else {
            driver.take(table.timeout(table.wait().id, static_cast<std::uint8_t>(step & 0x0F)));
        }
    }

    for (std::uint16_t chair = 0; chair < 4; ++chair)
        (void)table.pending_for(chair);
    auto rebuilt = Table::rebuild(table.log());
    if (!rebuilt || rebuilt->phase() != table.phase() || rebuilt->wall_left() != table.wall_left())
        std::abort();
    for (std::uint16_t chair = 0; chair < 4; ++chair)
        if (rebuilt->status_play(chair) != table.status_play(chair))
            std::abort();
    return 0;
}
