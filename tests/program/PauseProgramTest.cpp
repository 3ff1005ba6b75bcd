#include "program/ProgramFixture.h"
#include "program/ScriptRuns.h"
// Pausing a game through the program's script interface, at the awkward moments: while a row rises, while
// the pause window is on its way out, and once the game is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using glint::test::ScriptRuns;

const std::string START = "click PlayButton\n";

// The ways a player pauses, and what comes back from each.
struct Route {
    const char* pause;
    const char* back;
};
const Route ROUTES[] = {
    {"click PauseButton\n", ""}, {"key p\n", ""}, {"key escape\n", ""}, {"background\n", "foreground\n"}};

struct PauseProgram : glint::test::ProgramFixture {
    ScriptRuns run{PROGRAM, dir};
};

TEST_F(PauseProgram, APauseWhileARowRisesHoldsTheRowsUntilThePlayerResumes) {
    for (const Route& route : ROUTES) {
        SCOPED_TRACE(route.pause);
        // The first row is due 5 s after the game began, half a second after the click: it is rising.
        const std::string out = run(START + "wait 5.55\n" + route.pause + "state\nwait 45\n" + route.back +
                                        "state\nclick ReumseBtn\nwait 0.5\nstate\nwait 5.5\nstate\n",
                                    "--seed 1");
        const auto states = ScriptRuns::states(out);
        ASSERT_EQ(states.size(), 4u) << out;
        EXPECT_EQ(ScriptRuns::value(states[0], "paused"), "1") << states[0];
        const std::string rows = ScriptRuns::value(states[0], "rows");
        EXPECT_EQ(ScriptRuns::value(states[1], "rows"), rows) << "no row rose while paused: " << states[1];
        EXPECT_EQ(ScriptRuns::value(states[1], "over"), "0") << states[1];
        EXPECT_EQ(ScriptRuns::value(states[1], "paused"), "1") << states[1];
        EXPECT_EQ(ScriptRuns::value(states[2], "paused"), "0") << states[2];
        EXPECT_EQ(ScriptRuns::value(states[3], "rows"), std::to_string(std::stoi(rows) + 1))
            << "the rows come on once resumed: " << states[3];
    }
}

TEST_F(PauseProgram, GoingAwayWhileThePauseWindowLeavesToResumeKeepsTheGamePaused) {
    const std::string out =
        run(START + "wait 2\nclick PauseButton\nwait 0.5\nclick ReumseBtn\nbackground\n"
                    "wait 60\nforeground\nstate\nwait 0.5\nclick ReumseBtn\nwait 0.5\nstate\n",
            "--seed 1");
    const auto states = ScriptRuns::states(out);
    ASSERT_EQ(states.size(), 2u) << out;
    EXPECT_EQ(ScriptRuns::value(states[0], "paused"), "1") << states[0];
    EXPECT_EQ(ScriptRuns::value(states[0], "over"), "0") << states[0];
    EXPECT_EQ(ScriptRuns::value(states[0], "rows"), "0") << states[0];
    EXPECT_EQ(ScriptRuns::value(states[1], "paused"), "0") << "the pause window was there to resume from";
}

TEST_F(PauseProgram, AGameThatIsOverCannotBePaused) {
    // When the game-over drop begins, found by looking every 0.05 s.
    constexpr int LOOKS = 200;
    std::string looks;
    for (int i = 0; i < LOOKS; ++i)
        looks += "wait 0.05\nstate\n";
    const auto watched = ScriptRuns::states(run(START + "wait 38\n" + looks, "--seed 7"));
    ASSERT_EQ(watched.size(), static_cast<std::size_t>(LOOKS));
    int first = 0;
    while (first < LOOKS && ScriptRuns::value(watched[static_cast<std::size_t>(first)], "over") != "1")
        ++first;
    ASSERT_LT(first, LOOKS) << "the game did not end within 48 s";
    const std::string dropping = "wait " + std::to_string(38 + 0.05 * (first + 1) + 0.1) + "\n";

    for (const Route& route : ROUTES) {
        SCOPED_TRACE(route.pause);
        const auto states = ScriptRuns::states(run(
            START + dropping + "state\n" + route.pause + "wait 2\n" + route.back + "state\n", "--seed 7"));
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(ScriptRuns::value(states[0], "over"), "1") << states[0];
        EXPECT_EQ(ScriptRuns::value(states[1], "paused"), "0") << states[1];
        EXPECT_EQ(ScriptRuns::value(states[1], "over"), "1") << states[1];
    }
}

} // namespace
