#pragma once
// Writes the tables' hands to the store before the table's step is told to anyone: the running
// hand's action log after every applied action, and each finished hand (hand, replay and scores)
// in one transaction that also removes its running hand. A player who has seen an action can
// therefore rely on it after a crash of the server, however abrupt: the restarted server resumes
// the hand at that action, never before it.
//
// Each call has committed when it returns (the store runs in WAL mode, so a commit is a write to
// the log file, with no sync to the disk: an operating system crash may still lose the last
// writes, a killed process does not). Any thread: the store serialises its writers.

#include "server/logon/LogonStore.h"

#include <memory>

namespace kqsrv::game {

class HandWriter {
public:
    HandWriter(std::shared_ptr<LogonStore> store, std::uint16_t server_id);

    // The running hand of `table`, as its encoded action log.
    void keep(std::uint16_t table, const std::vector<std::uint8_t>& log);
    // The hand of `table` has ended: its record replaces its running hand.
    void write(std::uint16_t table, const FinishedRoom& hand);
    // The hand of `table` was dropped unscored.
    void drop(std::uint16_t table);

private:
    std::shared_ptr<LogonStore> m_store;
    std::uint16_t m_server_id;
};

} // namespace kqsrv::game
