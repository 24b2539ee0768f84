/*
 * Drives a scheduler by hand with tick and checks which callbacks run, in what order and with what
 * elapsed time. An entry is identified by an owner address together with a name, and callbacks may
 * change the schedule while a tick is going through it.
 */
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Scheduler;

namespace {
// Only the addresses matter, as two distinct owner keys; the values are not read.
int owner_a;
int owner_b;
} // namespace

TEST(Scheduler, per_frame_and_interval_callbacks_keep_their_order_and_timing)
{
    Scheduler scheduler;
    std::vector<std::string> calls;
    scheduler.schedule(&owner_a, "frame", [&](float dt) { calls.push_back("frame " + std::to_string(dt)); });
    scheduler.schedule(&owner_b, "second", [&](float dt) { calls.push_back("second " + std::to_string(dt)); }, 1.0f);

    for (int i = 0; i < 3; ++i)
        scheduler.tick(0.5f);

    // The interval entry collects 0.5 + 0.5 = 1.0 and fires on the second tick, after the
    // per-frame entry. The third tick adds only 0.5, too little to fire again.
    std::vector<std::string> expected { "frame 0.500000", "frame 0.500000", "second 1.000000", "frame 0.500000" };
    EXPECT_EQ(calls, expected);
}

TEST(Scheduler, long_frame_gives_one_interval_call_with_the_whole_time)
{
    Scheduler scheduler;
    std::vector<float> calls;
    scheduler.schedule(&owner_a, "tick", [&](float dt) { calls.push_back(dt); }, 0.1f);
    scheduler.tick(0.55f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0], 0.55f);
}

TEST(Scheduler, removing_inside_a_callback_stops_later_entries_in_the_same_tick)
{
    Scheduler scheduler;
    int b_calls = 0;
    scheduler.schedule(&owner_a, "a", [&](float) { scheduler.unschedule(&owner_b, "b"); });
    scheduler.schedule(&owner_b, "b", [&](float) { ++b_calls; });
    scheduler.tick(0.016f);
    // The entry b comes after a, so the removal has to take effect at once and not when the tick
    // ends.
    EXPECT_EQ(b_calls, 0);
    EXPECT_FALSE(scheduler.is_scheduled(&owner_b, "b"));
    EXPECT_EQ(scheduler.size(), 1u);
}

TEST(Scheduler, callback_may_remove_and_reschedule_itself)
{
    Scheduler scheduler;
    int first = 0;
    int second = 0;
    scheduler.schedule(&owner_a, "self", [&](float) {
        ++first;
        // Using the same owner and name replaces the running entry, which is why first stays at 1.
        scheduler.schedule(&owner_a, "self", [&](float) { ++second; });
    });
    scheduler.tick(0.016f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0); // added during the tick: runs from the next one
    scheduler.tick(0.016f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    scheduler.schedule(&owner_b, "gone", [&](float) { scheduler.unschedule_all(&owner_b); });
    scheduler.tick(0.016f);
    EXPECT_FALSE(scheduler.is_scheduled(&owner_b, "gone"));
}

TEST(Scheduler, paused_owner_is_skipped_and_once_schedules_run_once)
{
    Scheduler scheduler;
    int a = 0;
    int once = 0;
    scheduler.schedule(&owner_a, "a", [&](float) { ++a; });
    scheduler.schedule(&owner_b, "once", [&](float) { ++once; }, 0.2f, Scheduler::Repeat::Once);
    scheduler.pause_owner(&owner_a);
    // Five ticks of 0.1 cover two intervals of 0.2, so a repeating entry would run twice.
    for (int i = 0; i < 5; ++i)
        scheduler.tick(0.1f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(once, 1);
    scheduler.resume_owner(&owner_a);
    scheduler.tick(0.1f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(scheduler.size(), 1u);
}
