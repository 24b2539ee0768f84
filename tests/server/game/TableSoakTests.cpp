// A short soak of kqmj-server as a process of its own: twenty rooms of four loopback players play
// at full speed for thirty seconds; nobody fails or loses its link, every player sees hands end,
// and the server's resident memory after the first ten seconds stays within 10 % of its peak in
// them (the full-size soak is bench/game/table_soak_bench).

#include "server/game/peer/TableSoak.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

kqsrv::game::SoakPlan soak_in(const char* folder)
{
    kqsrv::game::SoakPlan plan;
    plan.program = std::string(KQ_BINARY_DIR) + "/server/app/kqmj-server";
    plan.config_source = std::string(KQ_SOURCE_DIR) + "/config";
    plan.work = std::filesystem::path(std::getenv("KQ_TEST_TMP")) / folder;
    return plan;
}

void expect_clean(const kqsrv::game::SoakFigures& figures, int players)
{
    ASSERT_EQ(figures.setup_error, "");
    EXPECT_TRUE(figures.server_survived);
    EXPECT_EQ(figures.players, players);
    EXPECT_EQ(figures.failed, 0) << (figures.failures.empty() ? "" : figures.failures.front());
    EXPECT_GE(figures.least_hands, 1) << "every player sees hands end";
    EXPECT_GT(figures.requests, 0u);
}

TEST(TableSoak, twenty_rooms_play_thirty_seconds_without_a_fault_or_a_growing_memory)
{
    kqsrv::game::SoakPlan plan = soak_in("soak");
    plan.rooms = 20;
    plan.duration = std::chrono::seconds(30);
    plan.write_loops = 2; // writes spread over more than one write loop

    kqsrv::game::SoakFigures figures = kqsrv::game::run_soak(plan);
    expect_clean(figures, 80);
    if (::testing::Test::HasFatalFailure())
        return;

    long early = figures.peak_kib(0, 10);
    long late = figures.peak_kib(10, 1e9);
    ASSERT_GT(early, 0);
    ASSERT_GT(late, 0);
    // The sanitizer's quarantine keeps freed blocks resident up to its own cap, so there the
    // figure says nothing about the server.
    if (!kAddressSanitizer) {
        EXPECT_LE(late, early + early / 10) << "resident KiB: " << early << " in the first 10 s, " << late << " after";
    }
}

// Players that think before each answer: their answers wait their turn behind the pause while the
// messages that come meanwhile queue up, on links shared by two event loops.
TEST(TableSoak, players_that_think_before_each_answer_still_play_their_hands_to_the_end)
{
    kqsrv::game::SoakPlan plan = soak_in("soak-think");
    plan.rooms = 5;
    plan.duration = std::chrono::seconds(8);
    plan.think = std::chrono::milliseconds(10);
    plan.client_threads = 2;

    expect_clean(kqsrv::game::run_soak(plan), 20);
}

} // namespace
