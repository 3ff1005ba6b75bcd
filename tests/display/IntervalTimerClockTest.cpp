#include "display/IntervalTimer.h"
#include "runtime/Runtime.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace glint;
using glint::test::Recorder;

namespace {

constexpr float DT = 1.0f / 32; // exact in binary, so clock readings are exact

// A timer on an object of its own under `owner`, started by `start`, on a clock whose next frame reads 10.0.
struct TimedOwner {
    Runtime rt;
    SceneObject& owner = rt.create("owner");
    Recorder& target = owner.add<Recorder>();
    IntervalTimer& timer = rt.create("Timer_0", &owner).add<IntervalTimer>();

    TimedOwner() { rt.step(10.0f - DT); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.step(DT);
    }
};

} // namespace

// A sleeping window wakes when nextDueIn says: during a start delay that is the delay's end, whichever of
// the delay and the interval is the longer.
TEST(IntervalTimerClock, DuringAStartDelayTheNextStepIsTheDelaysEnd) {
    using Start = std::function<void(IntervalTimer&, ObjectRef)>;
    struct Case {
        const char* name;
        Start start;
        int frames; // stepped after the start
        double due; // seconds
    };
    const Start repeating = [](IntervalTimer& t, ObjectRef o) {
        t.StartIntervalLoop("onTick", nullptr, o, 1, 0.25f);
    };
    const Start oneShot = [](IntervalTimer& t, ObjectRef o) {
        t.StartIntervalOneTime("onDone", nullptr, o, 0.5f, 2);
    };
    const Start shortDelay = [](IntervalTimer& t, ObjectRef o) {
        t.StartIntervalLoop("onTick", nullptr, o, 2, 0.125f);
    };
    const Case cases[] = {
        {"not stepped yet: the first frame starts the delay", repeating, 0, 0},
        {"a delay shorter than the interval, on its first frame", repeating, 1, 0.25},
        {"half way through the delay", repeating, 5, 0.125},
        {"the frame that ends the delay: the interval starts on the next", repeating, 9, 0},
        {"the interval under way", repeating, 10, 1},
        {"a delay longer than the interval", oneShot, 1, 2},
        {"one second into it", oneShot, 33, 1},
        {"a delay of a few frames before a long interval", shortDelay, 1, 0.125},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TimedOwner t;
        k.start(t.timer, ObjectRef(&t.owner));
        t.frames(k.frames);
        EXPECT_EQ(t.timer.nextDueIn(), k.due);
        EXPECT_EQ(t.rt.nextDueIn(), k.due);
    }
}

// An inactive object's timer is not stepped, but the frame clock runs on: what fell due meanwhile fires
// once, on its first frame back, and the interval then counts from there. (Pausing is PauseTimer's work.)
TEST(IntervalTimerClock, ATimerOnAnInactiveObjectCatchesUpOnceWhenItIsActiveAgain) {
    TimedOwner t;
    t.timer.StartIntervalLoop("onTick", nullptr, ObjectRef(&t.owner), 0.25f, 0);
    t.frames(9); // 10.0 starts the interval, 10.25 fires
    t.owner.setActive(false);
    t.frames(32);
    EXPECT_EQ(t.target.count("onTick"), 1) << "nothing while inactive";
    t.owner.setActive(true);
    t.frames(9);
    const std::vector<float> expected{10.25f, 11.25f + DT, 11.5f + DT};
    std::vector<float> seen;
    for (const auto& call : t.target.calls)
        seen.push_back(call.time);
    EXPECT_EQ(seen, expected);
}
