#pragma once
// Writes finished hands to the store on a thread of its own, in the order they ended, so a slow
// disk never holds up the tables' loop. Each hand is one transaction (hand, replay and scores).
// On destruction what is queued is still written.

#include "server/logon/LogonStore.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace kqsrv::game {

class HandWriter {
public:
    explicit HandWriter(std::shared_ptr<LogonStore> store);
    ~HandWriter();
    HandWriter(const HandWriter&) = delete;
    HandWriter& operator=(const HandWriter&) = delete;

    // Any thread. `table` names the hand in the log.
    void write(std::uint16_t table, FinishedRoom hand);

private:
    void run();

    std::shared_ptr<LogonStore> m_store;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::uint16_t, FinishedRoom>> m_queue;
    bool m_stop { false };
    std::thread m_thread; // last: started once the members above exist
};

} // namespace kqsrv::game
