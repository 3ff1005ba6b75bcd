/*
 * Gives LineThrottle::admit() made-up times, so no test waits; it returns whether a line may pass
 * and sets `dropped` to the number held back before it.
 */
#include "server/LineThrottle.h"

#include <gtest/gtest.h>

namespace glint::server {
namespace {

using namespace std::chrono_literals;

TEST(LineThrottle, LetsTenLinesASecondThroughAndCountsTheRest) {
    LineThrottle throttle;
    const LineThrottle::Clock::time_point start{100s};
    // Not 0 at first, so that the loop shows admit() writing the 0 itself.
    std::uint64_t dropped = 99;
    for (int i = 0; i < LineThrottle::PER_SECOND; ++i) {
        EXPECT_TRUE(throttle.admit(start + i * 10ms, dropped)) << i;
        EXPECT_EQ(dropped, 0u);
    }
    for (int i = 0; i < 25; ++i)
        EXPECT_FALSE(throttle.admit(start + 500ms, dropped));
    // The 26th refusal, after the 25 above.
    EXPECT_FALSE(throttle.admit(start + 999ms, dropped)) << "still the same second";
    ASSERT_TRUE(throttle.admit(start + 1s, dropped));
    EXPECT_EQ(dropped, 26u) << "the first line of a new second tells how many were held back";
    ASSERT_TRUE(throttle.admit(start + 1s, dropped));
    EXPECT_EQ(dropped, 0u);
}

} // namespace
} // namespace glint::server
