#pragma once
// Writes the tables' hands to the store on a thread of its own, in the order they were handed over,
// so a slow disk never holds up the tables' loop: the running hand's action log after every applied
// action, and each finished hand (hand, replay and scores) in one transaction that also removes its
// running hand. A log not yet written is replaced by a newer one of the same hand, since each
// carries all of the hand so far. On destruction what is queued is still written.

#include "server/logon/LogonStore.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kqsrv::game {

class HandWriter {
public:
    HandWriter(std::shared_ptr<LogonStore> store, std::uint16_t server_id);
    ~HandWriter();
    HandWriter(const HandWriter&) = delete;
    HandWriter& operator=(const HandWriter&) = delete;

    // Any thread. The running hand of `table`, as its encoded action log.
    void keep(std::uint16_t table, std::vector<std::uint8_t> log);
    // Any thread. The hand of `table` has ended: its record replaces its running hand.
    void write(std::uint16_t table, FinishedRoom hand);
    // Any thread. The hand of `table` was dropped unscored.
    void drop(std::uint16_t table);

private:
    struct Job {
        std::uint16_t table { 0 };
        enum class Kind { Keep, Finish, Drop } kind { Kind::Keep };
        std::vector<std::uint8_t> log; // Keep
        FinishedRoom hand; // Finish
    };
    void push(Job job);
    void run();
    void store(const Job& job);

    std::shared_ptr<LogonStore> m_store;
    std::uint16_t m_server_id;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    bool m_stop { false };
    std::thread m_thread; // last: started once the members above exist
};

} // namespace kqsrv::game
