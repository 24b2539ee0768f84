#pragma once
// One-shot timers whose callbacks run on the server's loop thread: a thread of its own waits for
// the next due time and posts the callback to the loop. A timer cancelled on the loop thread
// never runs, even when its post is already queued, so a table can re-arm its turn clock freely.
//
//     LoopTimers timers([&server](auto f) { server.post(std::move(f)); });
//     auto id = timers.after(15s, [&] { ... });   // any thread
//     timers.cancel(id);                          // loop thread

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace kqsrv::game {

class LoopTimers {
public:
    using Id = std::uint64_t;
    using Post = std::function<void(std::function<void()>)>;

    explicit LoopTimers(Post post);
    ~LoopTimers();
    LoopTimers(const LoopTimers&) = delete;
    LoopTimers& operator=(const LoopTimers&) = delete;

    Id after(std::chrono::milliseconds delay, std::function<void()> callback);
    // Unknown or spent ids are ignored (0 included).
    void cancel(Id id);
    // Timers armed and not yet due; any thread.
    std::size_t pending() const;

private:
    void run();
    void fire(Id id);

    Post m_post;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    using Due = std::multimap<std::chrono::steady_clock::time_point, Id>;
    struct Live {
        std::function<void()> callback;
        Due::iterator due; // m_due.end() once it has come due and its post is on its way
    };
    // A cancel takes the timer out of both, so a table that re-arms its clock at every action
    // leaves nothing behind (at full speed that was thousands of dead entries a second).
    Due m_due;
    std::unordered_map<Id, Live> m_live;
    Id m_next { 1 };
    bool m_stop { false };
    std::thread m_thread; // last: started once the members above exist
};

} // namespace kqsrv::game
