// The gamepad's buttons and the pointer that passes over the screen without a press, as the run time
// hands them to the game.
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glint;

namespace {

// One frame of a case: the events to queue, then what button "a" must report once the step has
// taken them in.
struct Frame {
    std::vector<std::pair<const char*, bool>> events; // button, down: queued before the frame
    bool pressed;
    bool held;
};

} // namespace

TEST(PadInput, APressIsSeenForOneFrameAndTheButtonIsHeldUntilItsReleaseIsTakenIn) {
    const struct {
        const char* what;
        std::vector<Frame> frames;
    } cases[] = {
        {"held for three frames",
         {{{{"a", true}}, true, true},
          {{}, false, true},
          {{{"a", false}}, false, false},
          {{}, false, false}}},
        {"down and up between two frames still presses once", {{{{"a", true}, {"a", false}}, true, false}}},
        {"a second down while held is no second press",
         {{{{"a", true}}, true, true}, {{{"a", true}}, false, true}}},
        {"another button is another name", {{{{"b", true}}, false, false}}},
        {"up without down", {{{{"a", false}}, false, false}}},
    };
    for (const auto& c : cases) {
        // A new runtime for each case, so that a button left held, as in the second-down case,
        // does not carry over into the next.
        Runtime rt;
        int n = 0;
        for (const Frame& f : c.frames) {
            for (const auto& [button, down] : f.events)
                down ? rt.padDown(button) : rt.padUp(button);
            // Checked before the first step only: in later frames "a" may rightly still be held
            // from an earlier one.
            if (n == 0) {
                EXPECT_FALSE(rt.padHeld("a") || rt.padPressed("a")) << c.what << ": queued, not yet taken in";
            }
            rt.step();
            // For a down and an up queued together, pressed is true because a down came in, while
            // held is false because the up followed it.
            EXPECT_EQ(rt.padPressed("a"), f.pressed) << c.what << ", frame " << n;
            EXPECT_EQ(rt.padHeld("a"), f.held) << c.what << ", frame " << n;
            ++n;
        }
    }
}

TEST(PointerHover, AMoveWithoutAPressPutsThePointerOnTheScreenUntilItLeaves) {
    Runtime rt;
    EXPECT_FALSE(rt.pointerInside()) << "no pointer has come yet";
    rt.pointerMove(30, 40);
    rt.step();
    EXPECT_TRUE(rt.pointerInside());
    EXPECT_FALSE(rt.pointerHeld());
    EXPECT_EQ(rt.pointerPosition(), (Vec2{30, 40}));
    // Leaving changes only whether the pointer is inside, and only from the next step on; the last
    // position stays readable.
    rt.pointerLeave();
    EXPECT_TRUE(rt.pointerInside()) << "queued like the rest of the input";
    rt.step();
    EXPECT_FALSE(rt.pointerInside());
    EXPECT_EQ(rt.pointerPosition(), (Vec2{30, 40})) << "where it left";
    // A press with no move before it also brings the pointer back onto the screen.
    rt.pointerDown(50, 60);
    rt.step();
    EXPECT_TRUE(rt.pointerInside());
}
