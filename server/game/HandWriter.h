#pragma once
// Writes the tables' hands to the store so that nothing a player has been told is lost, however
// abruptly the server stops: the running hand's action log after every applied action, and each
// finished hand (hand, replay and scores) in one transaction that also removes its running hand.
//
// A step's log is staged by keep() and written by commit(), which the server core calls before
// any queued message goes out (Server::before_sending): every step of a loop iteration, of any
// number of tables, goes into one transaction, and a restarted server resumes each hand at the
// last action its players saw. A staged log is replaced by a newer one of the same table, since
// each carries all of the hand so far. A finished or dropped hand is written at once (after
// nothing staged for its table, which its record supersedes).
//
// The store runs in WAL mode: a commit is a write to the log file, not a sync to the disk, so a
// killed process loses nothing committed; an operating system crash may lose the last commits.
// Any thread.

#include "server/logon/LogonStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace kqsrv::game {

class HandWriter {
public:
    HandWriter(std::shared_ptr<LogonStore> store, std::uint16_t server_id);
    // Commits what is staged.
    ~HandWriter();
    HandWriter(const HandWriter&) = delete;
    HandWriter& operator=(const HandWriter&) = delete;

    // Stages the running hand of `table`, as its encoded action log.
    void keep(std::uint16_t table, std::vector<std::uint8_t> log);
    // Writes every staged running hand in one transaction; nothing to do when none is staged.
    void commit();
    // The hand of `table` has ended: its record replaces its running hand, and a private room's
    // state after the hand (`room_state`) is kept in the same transaction.
    void write(std::uint16_t table, const FinishedRoom& hand, std::optional<KeptPrivateRoom> room_state = {});
    // The hand of `table` was dropped unscored.
    void drop(std::uint16_t table);

private:
    // The staged log of `table` is superseded: forgotten.
    void forget(std::uint16_t table);

    std::shared_ptr<LogonStore> m_store;
    std::uint16_t m_server_id;
    std::mutex m_mutex;
    std::map<std::uint16_t, std::vector<std::uint8_t>> m_staged; // by table
};

} // namespace kqsrv::game
