#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;

// A window left open for days keeps stepping its run time: every frame must still read its own time, and a
// wait and nextDueIn keep their length.
TEST(RuntimeClock, FramesAndWaitsKeepTheirLengthFromALateStart) {
    constexpr float DT = 1.0f / 60; // the window's frame, not exact in binary
    for (const double start : {0.0, 131072.0, 2097152.0, 30 * 86400.0}) {
        SCOPED_TRACE(start);
        Runtime rt(Runtime::Options{.startTime = start});
        EXPECT_EQ(rt.time(), start);
        SceneObject& owner = rt.create("owner");
        int firedOn = 0;
        rt.wait(owner, 0.5f, [&] { firedOn = static_cast<int>(rt.frame()); });
        for (int frame = 1; frame < 30; ++frame) {
            rt.step(DT);
            ASSERT_NEAR(rt.time() - start, frame * static_cast<double>(DT), 1e-6) << frame;
        }
        EXPECT_NEAR(rt.nextDueIn(), 0.5 - 29 * static_cast<double>(DT), 1e-6);
        EXPECT_EQ(firedOn, 0);
        rt.step(DT);
        EXPECT_EQ(firedOn, 30) << "30 frames of 1/60 s are half a second";
    }
}
