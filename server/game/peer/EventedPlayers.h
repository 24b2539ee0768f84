#pragma once
// Many players (TableSeatPlay) on a few threads: each thread runs one epoll loop over its share of
// the links, so thousands of players cost a handful of threads and a broadcast is read the moment
// it arrives rather than when the scheduler gets round to one thread among thousands. Each
// player's answers are still held for its plan's `think` before they go, and its patience is kept
// as on a blocking link.
//
//     std::vector<TableOutcome> outcomes = play_tables(plans, 4);   // in the order of `plans`

#include "server/game/peer/TablePlayer.h"

#include <vector>

namespace kqsrv::game {

std::vector<TableOutcome> play_tables(const std::vector<TablePlan>& plans, unsigned threads);

} // namespace kqsrv::game
