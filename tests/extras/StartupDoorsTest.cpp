// The start-up tables' routines at the ends of what they take: speeds and
// counters as a broken or wrapped timer could give them.
#include "extras/KitCpuInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace cb::extras;

namespace {

TEST(StartupDoors, SpeedsAtTheEnds) {
    const std::pair<int, int> nice[] = {
        {INT_MAX, INT_MAX}, {INT_MAX - 47, INT_MAX - 47}, {INT_MIN, INT_MIN + 48}, {-1, 0}, {0, 0}, {99, 100}};
    for (const auto& [in, out] : nice) EXPECT_EQ(NiceMegahertz(in), out) << in;

    EXPECT_TRUE(SpeedRoundsAgree({INT_MAX, INT_MAX, INT_MAX}));
    EXPECT_FALSE(SpeedRoundsAgree({INT_MIN, INT_MAX, INT_MIN}));
    EXPECT_TRUE(SpeedRoundsAgree({INT_MIN, INT_MIN, INT_MIN}));

    const struct {
        std::int64_t cycles, microseconds;
        int raw, reported;
    } totals[] = {
        {INT64_MAX, 1, INT_MAX, INT_MAX},
        {INT64_MAX, INT64_MAX, 1, 0},
        {INT64_MIN, 1, 0, 0},
        {-5, 1000, 0, 0},
        {1000, INT64_MIN, 0, 0},
        {0, 1, 0, 0},
        {2'799'600, 1000, 2800, 2800},
    };
    for (const auto& t : totals) {
        int raw = -7, reported = -7;
        SpeedFromTotals(t.cycles, t.microseconds, raw, reported);
        EXPECT_EQ(raw, t.raw) << t.cycles << "/" << t.microseconds;
        EXPECT_EQ(reported, t.reported) << t.cycles << "/" << t.microseconds;
    }
}

}  // namespace
