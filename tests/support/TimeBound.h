#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace testsupport
{
/** A measured time held under its bound: a backstop for a runaway, never the
    judge of a cost. Counts decide: a cost row asserts the work it is about
    (blocks, positions, entries, bytes read, inflated or allocated, nodes),
    counted where the work is done, against its input's size or a plain input
    of the same size in the same run. Processor time is not a measure of work on
    a shared machine (beside compile jobs the same row costs 5-9x its quiet
    figure), so a time still asserted sits at least 50x above the row's quiet
    processor time, or is left to a measured child's processor limit. The
    promise that a hostile file is refused or opened within a second is held by
    the hostile-shape benchmark in bench/ on the release build.

    Every check writes one line,
    "[ time bound ] Suite.Test <bound>: 0.123 s of 20.000 s (room 162.6x)", so a
    run of the suites beside busy work (../shared/tools/busy-machine) shows from
    its log how much room each bound keeps there: 5x or more. */
inline ::testing::AssertionResult timeUnder (const char* unit, const char* measuredText, const char* boundText,
                                             double measured, double bound)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::printf ("[ time bound ] %s.%s %s: %.3f %s of %.3f %s (room %.1fx)\n",
                 test != nullptr ? test->test_suite_name() : "?", test != nullptr ? test->name() : "?",
                 boundText, measured, unit, bound, unit, bound / std::max (measured, 1e-6));
    std::fflush (stdout);
    if (measured < bound)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << measuredText << " is " << measured << " " << unit << ", not under "
                                         << boundText << " (" << bound << " " << unit << ")";
}

inline ::testing::AssertionResult secondsUnder (const char* measuredText, const char* boundText, double measured, double bound)
{
    return timeUnder ("s", measuredText, boundText, measured, bound);
}

/** For a ratio of two times measured in the same run (a growth row's backstop). */
inline ::testing::AssertionResult timeRatioUnder (const char* measuredText, const char* boundText, double measured, double bound)
{
    return timeUnder ("x", measuredText, boundText, measured, bound);
}
} // namespace testsupport

/** EXPECT_LT on seconds, noting the measure and its room in the log. */
#define EXPECT_SECONDS_LT(measured, bound) EXPECT_PRED_FORMAT2 (testsupport::secondsUnder, measured, bound)
/** The same for a ratio of times. */
#define EXPECT_TIME_RATIO_LT(measured, bound) EXPECT_PRED_FORMAT2 (testsupport::timeRatioUnder, measured, bound)
