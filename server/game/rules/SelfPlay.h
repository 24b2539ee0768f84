#pragma once
// Four bots play one hand at a table inside the process (tests and the self-play benchmark).
//
// Messages are delivered in the order the table produced them; a bot's answer is applied at once
// and its messages join the end of the queue, so each chair sees its messages in order. When the
// queue runs dry before the hand ends (nobody answered), the driver lets the wait time out, as the
// server's timer would.

#include "server/game/rules/BotSeat.h"
#include "server/game/rules/Table.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kqmj::rules {

struct SelfPlayReport {
    uint32_t requests { 0 };
    uint32_t refused { 0 }; // requests the table refused although nothing had moved on since
                            // the message they answer (a bot that misread its seat)
    uint32_t stale { 0 }; // answers overtaken by another seat's (a claim already decided)
    uint32_t timeouts { 0 }; // waits nobody answered
    uint32_t messages { 0 };
    bool ended { false };
    std::string first_refusal; // the table's reason, with the sub command
};

// Called after every accepted step with the table and the messages it produced.
using SelfPlayObserver = std::function<void(const Table&, const Outcome&)>;

SelfPlayReport play_bot_hand(Table& table, const SelfPlayObserver& observer = {});

} // namespace kqmj::rules
