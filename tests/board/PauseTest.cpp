#include "board/GamePageFixture.h"
#include "display/GameButton.h"
#include "platform/DesktopActivity.h"
// Pausing the game page at the edges of its states: at every moment of the row feed, while the pause
// window leaves, once the game is over and while the page is being left.
#include <string>
#include <vector>

namespace glint::test {
namespace {

// The ways a player pauses: the button, the keys, and the application going away (or losing focus).
enum class Route { Button, KeyP, Escape, Background };

const char* name(Route r) {
    switch (r) {
    case Route::Button:
        return "Button";
    case Route::KeyP:
        return "KeyP";
    case Route::Escape:
        return "Escape";
    default:
        return "Background";
    }
}

struct PausedGame : GamePageFixture {
    PausedGame() { open(); }

    void pause(Route route) {
        switch (route) {
        case Route::Button:
            touch(page->PauseButton->object());
            break;
        case Route::KeyP:
            key("p");
            break;
        case Route::Escape:
            key("escape");
            break;
        case Route::Background:
            rt.applicationPause(true);
            break;
        }
    }
    // Back from the pause: in the foreground again, then RESUME once the window takes it.
    void resume() {
        rt.applicationPause(false);
        for (int i = 0; i < 64 && !(page->PauseWins_Obj && page->PauseWins_Obj->ready()); ++i)
            rt.step(DT);
        ASSERT_TRUE(page->PauseWins_Obj && page->PauseWins_Obj->ready());
        touch(page->PauseWins_Obj->ReumseBtn->object());
        for (int i = 0; i < 64 && page->pauseBool; ++i)
            rt.step(DT);
        ASSERT_FALSE(page->pauseBool);
    }
    // Where every jewel of the grid stands, row by row.
    std::vector<float> jewelHeights() const {
        std::vector<float> out;
        for (int r = 0; r <= DY; ++r)
            for (int c = 0; c < DX; ++c)
                if (Block* b = at(r, c))
                    out.push_back(b->object().position().y);
        return out;
    }
    float bar() const { return page->timeBar->localScale().x; }
    int pauseWindows() const { return children("Pausewins_link"); }
    // Lets the next row end the game and steps until the drop has begun.
    void startDrop() {
        std::vector<std::string> column;
        for (int r = 0; r < DY; ++r)
            column.push_back(std::string(1, r % 2 ? '1' : '0') + "..........");
        setGrid(column, true);
        const float end = rt.time() + 15;
        while (!page->isOver && rt.time() < end)
            rt.step(DT);
        ASSERT_TRUE(page->isOver);
        ASSERT_FALSE(page->OverWins_Obj);
    }
};

// ---- a pause at any moment of the row feed -------------------------------------------------------------

TEST_F(PausedGame, APauseAtAnyMomentOfARowsIntervalHoldsTheRowsTheBarAndTheJewelsUntilResumed) {
    struct Case {
        float at; // seconds from when the row falls due
        Route route;
    };
    std::vector<Case> cases;
    // From before the row falls due, through its poll and its rise, to after it has risen: one frame
    // apart, each on a row of its own.
    for (int frame = -6; frame <= 16; ++frame)
        for (Route route : {Route::Button, Route::Background})
            cases.push_back({static_cast<float>(frame) * DT, route});
    cases.push_back({0.05f, Route::KeyP});
    cases.push_back({0.05f, Route::Escape});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.route)) + " " + std::to_string(c.at) + " s from the row's due time");
        setGrid({"01010101010"}, true); // a low board: the game never ends
        const int rows0 = page->noOfRowsAdded;
        // The next interval has begun: the row has risen.
        auto risen = [&] { return page->noOfRowsAdded > rows0 && !page->addTimer->isRunning(); };
        const float start = static_cast<float>(page->lastRowTime) / 1000;
        const float interval = static_cast<float>(page->timePerRow) / 1000;
        run(start + interval + c.at - rt.time());
        pause(c.route);
        ASSERT_TRUE(page->pauseBool);
        const bool risenBefore = risen();
        float next = static_cast<float>(page->lastRowTime) / 1000 - start;
        const float pausedAt = static_cast<float>(page->PauseTimes) / 1000;
        const int rows = page->noOfRowsAdded;
        const float barAtPause = bar();
        const std::vector<float> heights = jewelHeights();

        run(10);
        EXPECT_EQ(page->noOfRowsAdded, rows) << "no row rises while paused";
        EXPECT_EQ(bar(), barAtPause) << "nor does the bar fill";
        EXPECT_EQ(jewelHeights(), heights) << "nor does a rising row move on";

        resume();
        const float pausedFor = rt.time() - pausedAt;
        if (!risenBefore) {
            for (const float end = rt.time() + interval + 1; !risen() && rt.time() < end;)
                rt.step(DT);
            ASSERT_TRUE(risen()) << "the row rises once resumed";
            next = static_cast<float>(page->lastRowTime) / 1000 - start - pausedFor;
        }
        // The next interval begins as it would have without the pause: the row's interval, its poll and its
        // 0.1 s rise after this one began.
        EXPECT_GE(next, interval + 0.1f - 0.001f);
        EXPECT_LE(next, interval + 0.2f + 2 * DT);
    }
}

// ---- going away while the pause window leaves -------------------------------------------------------

TEST_F(PausedGame, GoingAwayWhileThePauseWindowLeavesToResumeKeepsTheGamePausedWithItsWindow) {
    setGrid({"01010101010"}, true);
    // Right after RESUME, in the middle of the window's exit, and on its last frame.
    for (const float into : {0.0f, 0.2f, 0.375f}) {
        SCOPED_TRACE(std::to_string(into) + " s into the exit");
        page->PauseHandle();
        run(0.45f);
        ASSERT_TRUE(page->PauseWins_Obj->ready());
        const int rows = page->noOfRowsAdded;
        touch(page->PauseWins_Obj->ReumseBtn->object());
        run(into);
        rt.applicationPause(true);
        run(30);
        EXPECT_TRUE(page->pauseBool) << "a game that is away stays paused";
        EXPECT_EQ(page->noOfRowsAdded, rows);
        EXPECT_EQ(pauseWindows(), 1);
        EXPECT_FALSE(at(DY - 1, 0)->visible());
        ASSERT_NO_FATAL_FAILURE(resume());
        EXPECT_TRUE(at(DY - 1, 0)->visible());
        EXPECT_EQ(pauseWindows(), 0);
    }
}

// ---- once the game is over -----------------------------------------------------------------------------

TEST_F(PausedGame, NoRouteCanPauseAGameWhoseDropHasBegun) {
    for (Route route : {Route::Button, Route::KeyP, Route::Escape, Route::Background}) {
        SCOPED_TRACE(name(route));
        startDrop();
        audio().clearHistory();
        pause(route);
        rt.applicationPause(false);
        EXPECT_FALSE(page->pauseBool);
        EXPECT_EQ(pauseWindows(), 0);
        EXPECT_EQ(played("BubbleClip"), 0);
        for (const float end = rt.time() + 5; !page->OverWins_Obj && rt.time() < end;)
            rt.step(DT);
        ASSERT_TRUE(page->OverWins_Obj) << "the game-over window opens as ever";
        EXPECT_FALSE(page->pauseBool);
        EXPECT_EQ(pauseWindows(), 0);
        // Another game for the next route.
        page->MenuHandle();
        run(1);
        rt.find("GameControl")->get<GameControl>()->GoToPage(GameControl::MAIN_INDEX, nullptr);
        run(1);
        page = rt.find("MainPage")->get<MainPage>();
    }
}

TEST_F(PausedGame, TheGameOverWindowDoesNotOpenOnAPageThatIsBeingLeft) {
    startDrop();
    // The page is left (as the pause window's MENU would) while the last jewels drop.
    while (page->dropNums > 1)
        rt.step(DT);
    const std::size_t commands = DesktopActivity::running(rt).commands().size();
    page->MenuHandle();
    for (const float end = rt.time() + 2; rt.time() < end;) {
        rt.step(DT);
        ASSERT_EQ(rt.find("OverWins_link"), nullptr);
    }
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
    const auto& sent = DesktopActivity::running(rt).commands();
    for (std::size_t i = commands; i < sent.size(); ++i)
        EXPECT_NE(sent[i].command, "ShowAds") << "no banner for a game-over window that is not there";
}

} // namespace
} // namespace glint::test
