#include "program/ProgramFixture.h"
#include "program/ScriptRuns.h"
// The jewels a seed deals come from the board's own random stream: nothing visual, no advert and no popup
// draws from it, so the platform, a pause and the time spent on the menu leave the rows as they are.
#include <gtest/gtest.h>

#include <string>

namespace {

struct RandomStreams : glint::test::ProgramFixture {
    glint::test::ScriptRuns run{PROGRAM, dir};
};

TEST_F(RandomStreams, TheBoardAfterFourRowsIsTheSameOnBothPlatformsWithOrWithoutAPauseAfterAnyTimeOnTheMenu) {
    const struct {
        const char* platform;
        bool pause;
        const char* menuTime; // seconds; the menu's icon shakes at 0.5 s, then every 4 to 8 s
    } variants[] = {
        {"android", false, "0.2"}, {"android", false, "13"}, {"android", true, "0.2"},
        {"android", true, "13"},   {"iphone", false, "0.2"}, {"iphone", false, "13"},
        {"iphone", true, "0.2"},   {"iphone", true, "13"},
    };
    for (const int seed : {1, 3, 7}) {
        std::string first;
        for (const auto& v : variants) {
            SCOPED_TRACE(std::string(v.platform) + (v.pause ? " with a pause" : "") + " after " + v.menuTime +
                         " s on the menu, seed " + std::to_string(seed));
            // A pause at level 1 draws for the interstitial only; the rows' clock does not count it.
            const std::string pause = v.pause ? "click PauseButton\nwait 1\nclick ReumseBtn\nwait 0.5\n" : "";
            const std::string out =
                run("wait " + std::string(v.menuTime) + "\nclick PlayButton\nwait 0.6\n" + pause +
                        // Four rows of about 5.2 s each have risen, the fifth has not.
                        "wait 22\nstate\nboard\n",
                    "--seed " + std::to_string(seed) + " --platform " + v.platform);
            const auto states = glint::test::ScriptRuns::states(out);
            ASSERT_EQ(states.size(), 1u) << out;
            ASSERT_EQ(glint::test::ScriptRuns::value(states[0], "rows"), "4") << states[0];
            const std::string board = glint::test::ScriptRuns::board(out);
            if (first.empty())
                first = board;
            EXPECT_EQ(board, first);
        }
    }
}

} // namespace
