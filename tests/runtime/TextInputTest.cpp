/*
 * Checks that typed text waits for the next step, adds up in order, can be read for that one
 * frame, and brings nextDueIn from infinity down to 0.
 */
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <limits>

namespace glint {
namespace {

TEST(TextInput, TypedTextIsReadDuringTheNextFrameOnlyAndWakesTheLoop) {
    Runtime rt;
    rt.step();
    EXPECT_EQ(rt.nextDueIn(), std::numeric_limits<float>::infinity());
    rt.typeText("An");
    rt.typeText("n\xc3\xa9");
    EXPECT_EQ(rt.nextDueIn(), 0) << "typing is input: the next frame reads it";
    EXPECT_EQ(rt.typedText(), "");
    rt.step();
    EXPECT_EQ(rt.typedText(), "Ann\xc3\xa9") << "what came between two frames, in order";
    rt.step();
    EXPECT_EQ(rt.typedText(), "");
}

} // namespace
} // namespace glint
