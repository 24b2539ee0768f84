/*
 * Checks two ways of leaving a function early: a guard that logs and returns a fallback value, and
 * a result that carries a value or an error up through TRY. The helpers fail on chosen inputs, and
 * the tests then read the captured log lines or the returned error.
 */
#include "engine/core/Log.h"
#include "engine/core/Macros.h"
#include "engine/core/Result.h"

#include <gtest/gtest.h>

namespace {

int guarded(int value)
{
    ENGINE_FAIL_IF(value < 0, -1, "TEST: negative value %d", value);
    return value * 2;
}

engine::Result<int> parse_positive(int value)
{
    if (value <= 0)
        return engine::Error::with_message("not positive", 22);
    return value;
}

engine::Result<int> twice_positive(int value)
{
    int checked = TRY(parse_positive(value));
    return checked * 2;
}

} // namespace

TEST(Log, capture_records_lines_and_guard_clauses_log_where_they_failed)
{
    engine::LogCapture capture;
    engine::log_format(engine::LogLevel::Info, "NET: %d bytes", 12);
    EXPECT_EQ(guarded(-3), -1);
    EXPECT_EQ(guarded(2), 4);
    EXPECT_TRUE(capture.contains("NET: 12 bytes"));
    EXPECT_EQ(capture.count("TEST: negative value -3"), 1u);
    EXPECT_TRUE(capture.contains("value < 0"));
    // One line comes from log_format and one from guarded(-3); guarded(2) passes its guard and
    // adds none.
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST(Log, try_passes_errors_up_and_values_through)
{
    EXPECT_EQ(twice_positive(4).value(), 8);
    auto failed = twice_positive(-1);
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().code, 22);
    EXPECT_EQ(failed.error().message, "not positive");
}
