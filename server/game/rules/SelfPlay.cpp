/*
 * Drives one hand by passing table messages to four bots and their answers back to the table. One
 * queue carries everything: an accepted call adds its messages at the end, the front message goes
 * to its chair's bot, and a reply is applied at once. An epoch stamped on each message tells an
 * answer that came too late from one that was wrong. The table must not have been started yet.
 */
#include "server/game/rules/SelfPlay.h"

#include <array>
#include <deque>

namespace kqmj::rules {

namespace {
// A hand takes a few hundred steps; far more means the table or a bot loops.
constexpr uint32_t kStepLimit = 5000;
} // namespace

SelfPlayReport play_bot_hand(Table& table, const SelfPlayObserver& observer)
{
    SelfPlayReport report;
    std::array<BotSeat, kSeats> bots { BotSeat(table.config().variant, 0), BotSeat(table.config().variant, 1),
        BotSeat(table.config().variant, 2), BotSeat(table.config().variant, 3) };
    struct Queued {
        Outgoing message;
        uint32_t epoch; // accepted steps when it was sent
    };
    std::deque<Queued> queue;
    uint32_t epoch = 0;
    // Runs once per accepted call. The observer must come before the loop, which moves the
    // messages out of the outcome.
    auto take = [&](Outcome&& out) {
        ++epoch;
        if (observer)
            observer(table, out);
        report.messages += static_cast<uint32_t>(out.messages.size());
        for (auto& message : out.messages)
            queue.push_back({ std::move(message), epoch });
    };
    take(table.start());
    uint32_t steps = 0;
    while (!table.ended() && steps++ < kStepLimit) {
        if (queue.empty()) {
            ++report.timeouts;
            Outcome out = table.timeout(table.wait().id);
            if (!out.accepted)
                break;
            take(std::move(out));
            continue;
        }
        // Moved out before the pop so that the message stays valid while take() grows the queue.
        Queued queued = std::move(queue.front());
        queue.pop_front();
        const Outgoing& message = queued.message;
        auto request = bots[message.chair].on_message(message.sub, message.bytes);
        if (!request)
            continue;
        ++report.requests;
        Outcome out = table.apply(message.chair, request->sub, request->payload);
        // Example: seats 1 and 2 get offers at epoch 5; seat 1's answer is accepted and makes it
        // 6. If seat 2's answer to its epoch 5 offer is then refused, it counts as stale, not as a
        // bot's mistake.
        if (!out.accepted && queued.epoch != epoch) {
            ++report.stale;
            continue;
        }
        if (!out.accepted) {
            if (report.refused++ == 0)
                report.first_refusal = "chair " + std::to_string(message.chair) + " sub " + std::to_string(request->sub)
                    + ": " + out.reason;
            continue;
        }
        take(std::move(out));
    }
    // Deliver what is left (the settlement) so every bot sees the end.
    for (auto& queued : queue)
        bots[queued.message.chair].on_message(queued.message.sub, queued.message.bytes);
    // Stays false when the step limit or a refused time-out stopped the loop.
    report.ended = table.ended();
    return report;
}

} // namespace kqmj::rules
