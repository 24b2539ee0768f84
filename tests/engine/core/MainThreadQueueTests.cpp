/*
 * Posts closures to a queue and runs them with run_pending on the calling thread, checking thread,
 * order and count.
 */
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(MainThreadQueue, work_from_other_threads_runs_in_order_on_the_caller)
{
    engine::MainThreadQueue queue;
    std::vector<int> seen;
    const auto main_id = std::this_thread::get_id();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&seen, i, main_id] {
                EXPECT_EQ(std::this_thread::get_id(), main_id);
                seen.push_back(i);
            });
    });
    // Joining first puts all 100 posts in the queue before it runs, so the exact count is certain.
    worker.join();
    EXPECT_EQ(queue.run_pending(), 100u);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(MainThreadQueue, work_posted_while_running_waits_for_the_next_round)
{
    engine::MainThreadQueue queue;
    int late = 0;
    // The inner post happens while the outer closure runs, so the first round counts only 1.
    queue.post([&] { queue.post([&] { ++late; }); });
    EXPECT_EQ(queue.run_pending(), 1u);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(queue.run_pending(), 1u);
    EXPECT_EQ(late, 1);
}
