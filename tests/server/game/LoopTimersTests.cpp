// The tables' one-shot timers: cancelling leaves nothing behind, and a timer cancelled while its
// post is queued never runs.

#include "server/game/LoopTimers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The "loop": posted callbacks wait here until the test runs them.
struct Posted {
    // wait_for blocks the test while callbacks arrive, so they are posted from another thread and
    // the queue needs the lock.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::function<void()>> queue;

    // The returned function keeps a pointer to this object, so Posted has to outlive the timers;
    // the tests declare it first for that reason.
    kqsrv::game::LoopTimers::Post post()
    {
        return [this](std::function<void()> f) {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(f));
            arrived.notify_all();
        };
    }
    bool wait_for(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 10s, [&] { return queue.size() >= count; });
    }
};

TEST(LoopTimers, a_clock_rearmed_at_every_action_keeps_only_its_live_timer)
{
    Posted posted;
    kqsrv::game::LoopTimers timers(posted.post());
    kqsrv::game::LoopTimers::Id id = 0;
    for (int action = 0; action < 10000; ++action) {
        // The first pass cancels id 0 before any timer exists, which must do no harm.
        timers.cancel(id);
        id = timers.after(60s, [] {});
    }
    EXPECT_EQ(timers.pending(), 1u);
    timers.cancel(id);
    EXPECT_EQ(timers.pending(), 0u);
}

TEST(LoopTimers, a_timer_cancelled_after_its_post_never_runs_and_the_others_do)
{
    Posted posted;
    kqsrv::game::LoopTimers timers(posted.post());
    int ran = 0;
    auto cancelled = timers.after(1ms, [&] { ran += 1; });
    timers.after(1ms, [&] { ran += 10; });
    ASSERT_TRUE(posted.wait_for(2));
    // A timer stops counting as pending once it is posted, even though its callback has not run
    // yet.
    EXPECT_EQ(timers.pending(), 0u);
    timers.cancel(cancelled);
    for (auto& f : posted.queue)
        f();
    // The two amounts tell the outcomes apart: 11 would mean both ran, 1 that only the cancelled
    // one did.
    EXPECT_EQ(ran, 10);
}

} // namespace
