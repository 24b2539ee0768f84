/*
 * Checks when TimeManager calls its timers, in which order, and when it drops them, by stepping
 * frames of chosen length and comparing what the callbacks recorded. Timers come in two kinds, a
 * member function of a TimeNode owner and a function object tied to such an owner, and both share
 * one list and one id sequence. Recorder owners append names to a common list, which exposes the
 * order across owners, while Actor owners run an arbitrary action, so a callback can add or remove
 * timers or destroy owners in the middle of a frame. Some tests also capture the log to check the
 * removal messages.
 */
#include "ShellFixture.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A timer owner that records which of its callbacks ran, in order.
struct Recorder : TimeNode {
    // The list is held by reference so that several recorders can share it; it must be declared
    // before them and outlive them.
    explicit Recorder(std::vector<std::string>& calls, std::string name = "r") : m_calls(calls), m_name(std::move(name)) {}
    void on_a() { m_calls.push_back(m_name + ".a"); }
    void on_b() { m_calls.push_back(m_name + ".b"); }
    std::vector<std::string>& m_calls;
    std::string m_name;
};

// A callback that does something to the manager when it runs.
struct Actor : TimeNode {
    std::function<void()> action;
    int calls { 0 };
    void run()
    {
        // Counted before the action runs, because an action may delete this very object; nothing
        // here touches a member after it returns.
        ++calls;
        if (action)
            action();
    }
};

} // namespace

using TimeManagerTest = ShellTest;

TEST_F(TimeManagerTest, registers_with_the_main_scheduler_on_first_use_and_leaves_it_on_destruction)
{
    // Compared relative to this value, since the scheduler may already hold entries of its own.
    std::size_t before = engine::Scheduler::main().size();
    TimeManager& manager = TimeManager::Instance();
    EXPECT_EQ(engine::Scheduler::main().size(), before + 1);
    EXPECT_EQ(&TimeManager::Instance(), &manager);
    frame(0.25f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(manager.getPastTime(), 0.75f);
    manager.release();
    EXPECT_EQ(TimeManager::pInstance(), nullptr);
    EXPECT_EQ(engine::Scheduler::main().size(), before);
}

TEST_F(TimeManagerTest, timers_due_in_one_frame_run_in_registration_order_with_ids_from_one)
{
    std::vector<std::string> calls;
    Recorder first(calls, "first"), second(calls, "second");
    auto& manager = TimeManager::Instance();
    // Registered later but due earlier: order within a frame is registration order.
    auto* late = manager.addCerterTimeCB(&Recorder::on_a, &second, 0.1f, false);
    auto* early = manager.addCerterTimeCB(&Recorder::on_b, &first, 0.5f, false);
    // The arguments after the owner are the delay, the value handed to the function and the end
    // delay, where a negative one sets no end. Answering false makes this timer end after its
    // first call.
    auto* third = manager.addCerterTimeCB1<int>([&](int v) { calls.push_back("fn." + std::to_string(v)); return false; },
                                                &first, 0.2f, 7, -1.0f);
    // Ids and tag are read before the frame runs, because all three timers end in it and their
    // records must not be used afterwards.
    EXPECT_EQ(late->m_iID, 1);
    EXPECT_EQ(early->m_iID, 2);
    EXPECT_EQ(third->m_iID, 3);
    EXPECT_EQ(late->m_iTag, 0);

    // One second covers all three delays, 0.1, 0.5 and 0.2 s. Sorting by due time would have put
    // fn.7 before first.b.
    frame(1.0f);
    EXPECT_EQ(calls, (std::vector<std::string> { "second.a", "first.b", "fn.7" }));
    EXPECT_EQ(manager.timerCount(), 0u);

    // Ids are never reused.
    EXPECT_EQ(manager.addCerterTimeCB(&Recorder::on_a, &first, 1.0f, false)->m_iID, 4);
}

TEST_F(TimeManagerTest, first_call_after_the_delay_then_every_period_and_one_shots_are_dropped)
{
    std::vector<std::string> calls;
    Recorder owner(calls);
    auto& manager = TimeManager::Instance();
    manager.addCerterTimeCB(&Recorder::on_a, &owner, 0.5f, true);
    manager.addCerterTimeCB(&Recorder::on_b, &owner, 0.5f, false);

    frame(0.25f);
    EXPECT_TRUE(calls.empty());
    frame(0.25f); // due exactly now
    EXPECT_EQ(calls, (std::vector<std::string> { "r.a", "r.b" }));
    EXPECT_EQ(manager.timerCount(), 1u);
    // Four more frames take the clock from 0.5 to 1.5 s, so the repeating timer fires at 1.0 and
    // 1.5 and the one-shot stays gone.
    for (int i = 0; i < 4; ++i)
        frame(0.25f);
    EXPECT_EQ(calls, (std::vector<std::string> { "r.a", "r.b", "r.a", "r.a" }));
    EXPECT_TRUE(manager.isUseRef(&owner));
}

TEST_F(TimeManagerTest, zero_delay_repeating_timer_runs_once_per_frame)
{
    std::vector<std::string> calls;
    Recorder owner(calls);
    TimeManager::Instance().addCerterTimeCB(&Recorder::on_a, &owner, 0.0f, true);
    // A zero delay is due again in each frame but fires once in it, so five frames give five
    // calls.
    for (int i = 0; i < 5; ++i)
        frame(1.0f / 60.0f);
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(TimeManagerTest, a_long_frame_fires_once_and_the_period_restarts_from_that_frame)
{
    std::vector<std::string> calls;
    Recorder owner(calls);
    TimeManager::Instance().addCerterTimeCB(&Recorder::on_a, &owner, 1.0f, true);
    frame(5.5f); // five periods missed
    EXPECT_EQ(calls.size(), 1u);
    frame(0.75f); // 6.25: next due at 6.5, not at 6.0
    EXPECT_EQ(calls.size(), 1u);
    // The clock reaches 6.5 s, exactly one period after the late call at 5.5 s.
    frame(0.25f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TimeManagerTest, function_timers_end_after_their_end_delay_or_when_they_answer_false)
{
    auto& manager = TimeManager::Instance();
    TimeNode owner;
    std::vector<int> once, bounded, until_false;
    manager.addCerterTimeCB1<int>([&](int v) { once.push_back(v); return true; }, &owner, 0.5f, 1, 0.0f);
    manager.addCerterTimeCB1<int>([&](int v) { bounded.push_back(v); return true; }, &owner, 0.25f, 2, 1.0f);
    // The size is tested after the push: the first two calls answer true with sizes 1 and 2, the
    // third answers false with size 3 and ends the timer.
    manager.addCerterTimeCB1<int>([&](int v) { until_false.push_back(v); return until_false.size() < 3; }, &owner,
                                  0.25f, 3, -1.0f);
    // Twelve frames make 3 s, well past each expected end, so a timer that lingered would show
    // extra entries.
    for (int i = 0; i < 12; ++i)
        frame(0.25f);
    // End delay 0: the one call at its first due time. End delay 1: the frame it ends is
    // still a call (0.25, 0.5, 0.75, 1.0).
    EXPECT_EQ(once, (std::vector<int> { 1 }));
    EXPECT_EQ(bounded, (std::vector<int> { 2, 2, 2, 2 }));
    EXPECT_EQ(until_false, (std::vector<int> { 3, 3, 3 }));
    EXPECT_FALSE(manager.isUseRef(&owner));
}

TEST_F(TimeManagerTest, callbacks_remove_timers_due_later_in_the_same_frame_and_themselves)
{
    auto& manager = TimeManager::Instance();
    std::vector<std::string> calls;
    Recorder victim(calls, "victim");
    Actor remover, self_remover;
    // The action captures this variable by reference, so it can be written before the timer it
    // removes is registered.
    Time_CBInfo* later = nullptr;
    remover.action = [&] { manager.removeByTime_CBInfo(later); };
    // Removal by function needs both the member function and the owner to match, so the remover's
    // timer, which uses the same Actor::run, is not affected.
    self_remover.action = [&] { manager.removeByFun(&Actor::run, &self_remover); };

    manager.addCerterTimeCB(&Actor::run, &remover, 0.1f, false);
    later = manager.addCerterTimeCB(&Recorder::on_a, &victim, 0.1f, true);
    manager.addCerterTimeCB(&Actor::run, &self_remover, 0.1f, false);
    // A function object that removes its own record while it runs.
    int self_fn_calls = 0;
    // Answering true asks for further calls, but the record is already removed and must not come
    // back.
    manager.addCerterTimeCB1<int>([&](int id) { ++self_fn_calls; manager.removeByID(id); return true; }, &victim,
                                  0.1f, 4, -1.0f);

    engine::LogCapture capture;
    // All four timers are due in this frame. The remover has id 1 and runs first, so the victim's
    // timer, id 2, is taken out before its turn.
    frame(0.1f);
    // The second frame would show a repeating timer that had survived its removal.
    frame(0.1f);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(self_remover.calls, 1);
    EXPECT_EQ(self_fn_calls, 1);
    EXPECT_EQ(manager.timerCount(), 0u);
    // One removal line each for the explicit removals, none for the one-shot that was already
    // gone when its callback returned.
    EXPECT_EQ(capture.count("del Time CB 2"), 1u);
    EXPECT_EQ(capture.count("del Time CB 3"), 1u);
    EXPECT_EQ(capture.count("del Time CB 4"), 1u);
    EXPECT_EQ(capture.count("del Time CB 1"), 1u); // the plain one-shot, after its call
}

TEST_F(TimeManagerTest, a_timer_registered_by_a_callback_waits_for_the_next_frame)
{
    auto& manager = TimeManager::Instance();
    std::vector<std::string> calls;
    Recorder recorder(calls);
    Actor registrar;
    // The new timer has no delay and is therefore due at once. If it joined the frame in progress,
    // a callback that keeps registering itself this way could stop the frame from ending.
    registrar.action = [&] { manager.addCerterTimeCB(&Recorder::on_a, &recorder, 0.0f, false); };
    manager.addCerterTimeCB(&Actor::run, &registrar, 0.0f, false);
    frame(0.1f);
    EXPECT_TRUE(calls.empty());
    frame(0.1f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TimeManagerTest, removal_by_id_owner_function_and_tag_hits_only_its_matches)
{
    auto& manager = TimeManager::Instance();
    std::vector<std::string> calls;
    Recorder a(calls, "a"), b(calls, "b");
    auto* a1 = manager.addCerterTimeCB(&Recorder::on_a, &a, 1.0f, true);
    manager.addCerterTimeCB(&Recorder::on_b, &a, 1.0f, true);
    manager.addCerterTimeCB(&Recorder::on_a, &b, 1.0f, true);
    auto* tagged = manager.addCerterTimeCB1<int>([&](int) { calls.push_back("b.fn"); return true; }, &b, 1.0f, 0, -1.0f);
    // Registration leaves the tag at 0; it is set afterwards through the returned record, which is
    // valid while the timer is registered.
    tagged->m_iTag = 9;

    // b's on_a timer has the same function but another owner, so it stays, as does a's on_b.
    manager.removeByFun(&Recorder::on_a, &a); // only a's on_a
    manager.removeByPointAndTag(&b, 9);       // only the tagged function timer
    manager.removeByID(12345);                // unknown: nothing
    manager.removeByTime_CBInfo(nullptr);
    // Left are a's on_b and b's on_a; the unknown id and the null record removed nothing.
    EXPECT_EQ(manager.timerCount(), 2u);
    frame(1.0f);
    EXPECT_EQ(calls, (std::vector<std::string> { "a.b", "b.a" }));

    manager.removeByPoint(&a);
    EXPECT_FALSE(manager.isUseRef(&a));
    EXPECT_TRUE(manager.isUseRef(&b));
    (void)a1;
}

TEST_F(TimeManagerTest, remove_by_fun_never_matches_function_timers_and_tag_zero_is_reported)
{
    auto& manager = TimeManager::Instance();
    Actor owner;
    manager.addCerterTimeCB1<int>([](int) { return true; }, &owner, 1.0f, 0, -1.0f);
    // The owner matches, but a function object has no member function to compare, so its timer
    // stays.
    manager.removeByFun(&Actor::run, &owner);
    EXPECT_EQ(manager.timerCount(), 1u);

    engine::LogCapture capture;
    manager.removeByPointAndTag(&owner, 0);
    EXPECT_EQ(capture.count(" function:removeByPointAndTag line:"), 1u);
    EXPECT_EQ(manager.timerCount(), 0u); // applied anyway: untagged timers carry tag 0
}

TEST_F(TimeManagerTest, destroying_an_owner_removes_its_timers_and_an_unused_owner_leaves_the_manager_alone)
{
    {
        TimeNode never_used;
    }
    // Destroying a TimeNode must not create the manager just to look for timers to remove.
    EXPECT_EQ(TimeManager::pInstance(), nullptr);

    auto& manager = TimeManager::Instance();
    std::vector<std::string> calls;
    auto owner = std::make_unique<Recorder>(calls);
    Recorder other(calls, "other");
    manager.addCerterTimeCB(&Recorder::on_a, owner.get(), 0.5f, true);
    manager.addCerterTimeCB1<int>([&](int) { calls.push_back("fn"); return true; }, owner.get(), 0.5f, 0, -1.0f);
    manager.addCerterTimeCB(&Recorder::on_a, &other, 0.5f, true);
    // Takes both the member function timer and the function object timer with it, before either is
    // due.
    owner.reset();
    frame(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string> { "other.a" }));
    EXPECT_EQ(manager.timerCount(), 1u);
}

TEST_F(TimeManagerTest, an_owner_destroyed_by_an_earlier_callback_misses_the_last_call_of_its_ending_timer)
{
    auto& manager = TimeManager::Instance();
    // Held by pointer so that the killer's action can destroy it mid-frame. The killer's timer is
    // registered first and so runs first when both fall due at 0.5 s.
    auto doomed = std::make_unique<Actor>();
    Actor killer;
    killer.action = [&] { doomed.reset(); };
    // Lives in the test and not in the owner, so the function and the check can use it after the
    // owner is gone.
    int doomed_calls = 0;
    manager.addCerterTimeCB(&Actor::run, &killer, 0.5f, false);
    // Ends this very frame: it left the list before the callbacks ran.
    manager.addCerterTimeCB1<int>([&](int) { ++doomed_calls; return true; }, doomed.get(), 0.5f, 0, 0.0f);
    frame(0.5f);
    EXPECT_EQ(doomed_calls, 0);
    EXPECT_EQ(manager.timerCount(), 0u);
}

TEST_F(TimeManagerTest, an_owner_destroying_itself_in_its_own_callback_is_safe)
{
    auto& manager = TimeManager::Instance();
    auto* owner = new Actor;
    // The closure is stored inside the object it deletes, so it is destroyed while it runs. That
    // works because it captures the pointer by value and does nothing after the delete.
    owner->action = [owner] { delete owner; };
    manager.addCerterTimeCB(&Actor::run, owner, 0.0f, true);
    frame(0.1f);
    // The timer repeats, so a record left behind would call into the deleted owner in this frame.
    frame(0.1f);
    EXPECT_EQ(manager.timerCount(), 0u);
}

TEST_F(TimeManagerTest, on_fixed_frames_callbacks_run_frame_exact_and_react_to_each_other)
{
    auto& manager = TimeManager::Instance();
    std::vector<std::string> log;
    // The frame in progress is not yet included in frames_run(), hence the + 1: B, due at 0.25 s,
    // is logged as frame 2 of 1/8 s.
    auto note = [&](const char* name) { log.push_back(std::to_string(driver().frames_run() + 1) + ":" + name); };
    Actor a, b, c, d;
    a.action = [&] {
        note("A");
        if (a.calls == 1)
            manager.addCerterTimeCB(&Actor::run, &d, 0.0f, false);
    };
    Time_CBInfo* c_timer = nullptr;
    b.action = [&] {
        note("B");
        // B runs in frames 2, 4 and 6. In the sixth, C is due as well (0.375 s is three frames)
        // but was registered after B, so the removal reaches it first.
        if (b.calls == 3)
            manager.removeByTime_CBInfo(c_timer);
    };
    c.action = [&] { note("C"); };
    d.action = [&] { note("D"); };
    manager.addCerterTimeCB(&Actor::run, &a, 0.5f, true);
    manager.addCerterTimeCB(&Actor::run, &b, 0.25f, true);
    c_timer = manager.addCerterTimeCB(&Actor::run, &c, 0.375f, true);

    driver().run_frames(8);
    // D, registered by A in frame 4, first runs in frame 5; C, removed by B in frame 6 before
    // its turn there, never runs again.
    EXPECT_EQ(log, (std::vector<std::string> { "2:B", "3:C", "4:A", "4:B", "5:D", "6:B", "8:A", "8:B" }));
    // A and B remain; D was a one-shot and C was removed.
    EXPECT_EQ(manager.timerCount(), 2u);
}

TEST_F(TimeManagerTest, on_fixed_frames_a_period_counts_from_the_frame_it_fired_in_and_a_late_frame_fires_once)
{
    std::vector<std::uint64_t> fired;
    Actor owner;
    owner.action = [&] { fired.push_back(driver().frames_run() + 1); };
    TimeManager::Instance().addCerterTimeCB(&Actor::run, &owner, 0.3f, true);

    // 0.3 s is 2.4 frames: each call is due in the third frame after the last one. Counting
    // from the due times instead would call it more often.
    driver().run_frames(24);
    EXPECT_EQ(fired, (std::vector<std::uint64_t> { 3, 6, 9, 12, 15, 18, 21, 24 }));
    // A two-second frame is one call, and the period starts again from it.
    driver().run_frames(1, 2.0f);
    // The long frame ends at 5.0 s, making the next call due at 5.3 s. Frames 26 and 27 reach
    // 5.125 and 5.25 s, and frame 28 passes it at 5.375 s.
    driver().run_frames(3);
    EXPECT_EQ(fired, (std::vector<std::uint64_t> { 3, 6, 9, 12, 15, 18, 21, 24, 25, 28 }));
}
