/*
 * Plays the whole game through touches, keys and handlers, and checks scoring, the best, pausing,
 * the game over, the keyboard cursor and the popups. A typical test lays a small grid, acts on it,
 * steps the clock in frames of 1/64 s and reads the page's fields or counts its live children by
 * name. Laying a grid stops the row clock unless asked not to and empties the sound history, so
 * clips are counted from there. Between taps the board has to settle, as it is locked while jewels
 * explode and fall.
 */
#include "board/GamePageFixture.h"
#include "board/KeyboardPlay.h"
#include "display/ChangeTweenNum.h"
#include "display/GameScoreScript.h"
#include "runtime/Tween.h"
#include "windows/Popup.h"

#include <cmath>
#include <limits>

namespace glint::test {
namespace {

// Rows that end the game at the next row: column 0 is full to the top, in colours that make no group.
std::vector<std::string> fullColumn() {
    // Even rows get a 0 and odd rows a 1, so no two jewels that touch are alike and the column
    // cannot be cleared by a tap.
    std::vector<std::string> rows;
    for (int r = 0; r < GameConfig::DIMENSION_Y; ++r)
        rows.push_back(std::string(1, r % 2 ? '1' : '0') + "..........");
    return rows;
}

// A column of bombs three cells apart, which go one a tap.
const std::vector<std::string> BOMBS = {"B..........", "1..........", "0..........", "B..........",
                                        "1..........", "0..........", "B.........."};

struct GamePage : GamePageFixture {
    explicit GamePage(int storedBest = 0) : GamePageFixture(storedBest) { open(); }

    // Taps n bombs in turn, each once the board is open again.
    void tapBombs(int n) {
        // The grid is searched afresh for each bomb, from the top row down, because the last blast
        // has changed it. Without the settling after the touch, the next press would meet a locked
        // board.
        for (int i = 0; i < n; ++i) {
            Block* bomb = nullptr;
            for (int r = 0; r < DY && !bomb; ++r)
                for (int c = 0; c < DX && !bomb; ++c)
                    if (Block* b = at(r, c); b && b->isBouns)
                        bomb = b;
            ASSERT_NE(bomb, nullptr) << "bomb " << i;
            touch(bomb->object());
            settle();
        }
    }
    // Lets the next row end the game and steps until its window has opened.
    void endGame() {
        // The row clock has to keep running, since it is the next row that ends the game. The 15 s
        // limit turns a game that does not end into a failure instead of a hang.
        setGrid(fullColumn(), true);
        const float end = rt.time() + 15;
        while (!page->OverWins_Obj && rt.time() < end)
            rt.step(DT);
        ASSERT_TRUE(page->OverWins_Obj);
    }
    int pausedWindows() const { return children("Pausewins_link"); }
};

struct GamePageBest1000 : GamePage {
    GamePageBest1000() : GamePage(1000) {}
};

TEST_F(GamePage, AFirstGameEverHasTheBestFollowTheScoreWithNoBadgeNorSound) {
    setGrid({"000........"});
    touchCell(DY - 1, 0);
    EXPECT_EQ(page->score(), 50);
    EXPECT_EQ(page->highscore(), 50);
    EXPECT_TRUE(page->newRecord);
    settle();
    setGrid({"111........"});
    touchCell(DY - 1, 0);
    EXPECT_EQ(page->highscore(), 100);
    run(2);
    EXPECT_EQ(page->HighNum->crrrentScore, 100);
    EXPECT_EQ(page->ScoreNum->crrrentScore, 100);
    EXPECT_EQ(children("record_link"), 0);
    EXPECT_EQ(played("HighScoreClip"), 0);
}

TEST_F(GamePageBest1000, BeatingAStoredBestShowsTheBadgeAndPlaysTheSoundOnce) {
    EXPECT_EQ(page->highscore(), 1000);
    EXPECT_EQ(page->HighNum->crrrentScore, 1000) << "the best counts up at the start";
    // Each bomb scores 800 here, so the taps make 800, 1600 and 2400: the first stays below 1000,
    // the second passes it, and the third raises the best without another badge.
    setGrid(BOMBS);
    tapBombs(1);
    EXPECT_EQ(page->highscore(), 1000);
    EXPECT_EQ(children("record_link"), 0);
    tapBombs(1);
    EXPECT_EQ(page->highscore(), 1600);
    EXPECT_EQ(played("HighScoreClip"), 1);
    EXPECT_EQ(children("record_link"), 1);
    tapBombs(1);
    EXPECT_EQ(page->highscore(), 2400);
    EXPECT_EQ(played("HighScoreClip"), 1);
    EXPECT_EQ(children("record_link"), 1) << "the badge is shown once";
    run(2);
    EXPECT_EQ(children("record_link"), 0) << "it shrinks away by itself";
    EXPECT_EQ(page->HighNum->crrrentScore, 2400);
}

TEST_F(GamePage, TheBadgeGrowsInStaysAndShrinksAway) {
    // A first best of 0 is beaten without a badge, so a small one is set for the 50 points to
    // beat.
    page->highscore(10);
    setGrid({"000........"});
    touchCell(DY - 1, 0);
    SceneObject* badge = child("record_link");
    ASSERT_NE(badge, nullptr);
    run(0.3f);
    EXPECT_GT(badge->localScale().x, 0.1f);
    run(0.35f);
    EXPECT_NEAR(badge->localScale().x, 1, 0.02f) << "grown in after 0.6 s";
    run(0.15f);
    EXPECT_NEAR(badge->localScale().x, 1, 0.02f) << "it stays 0.2 s";
    run(0.7f);
    EXPECT_EQ(children("record_link"), 0);
}

TEST_F(GamePage, CountersStepByTheAddNumRule) {
    // The cases fit a thirtieth of the increase, rounded down, but not below 4: 119 gives 3 and is
    // raised to 4, 120 gives exactly 4, and 800 gives 26.
    const struct {
        int increase;
        int step;
    } cases[] = {{50, 4}, {100, 4}, {119, 4}, {120, 4}, {250, 8}, {800, 26}, {3000, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(MainPage::addNumFor(c.increase), c.step) << c.increase;

    // Through the counters: a bomb's 800 counts in steps of 26 on the score and on the best.
    setGrid({"B.........."});
    touchCell(DY - 1, 0);
    for (GameScoreScript* counter : {page->ScoreNum.get(), page->HighNum.get()}) {
        auto* tween = dynamic_cast<ChangeTweenNum*>(counter->NumTween.get());
        ASSERT_NE(tween, nullptr);
        EXPECT_EQ(tween->tmp_add, 26);
    }
    // Thirty steps of 26 make 780 and one more would make 806, so this also checks that the last
    // step stops on the target.
    run(1);
    EXPECT_EQ(page->ScoreNum->crrrentScore, 800);
}

TEST_F(GamePage, TheLevelCounterShowsTheLevel) {
    EXPECT_EQ(page->LevelNum->crrrentScore, 1);
    page->level(7);
    EXPECT_EQ(page->LevelNum->crrrentScore, 7);
}

TEST_F(GamePage, PausingHidesTheJewelsStopsTheRowClockAndOpensTheWindow) {
    page->PauseHandle();
    EXPECT_TRUE(page->pauseBool);
    EXPECT_TRUE(page->nextTimer->Pause);
    EXPECT_EQ(pausedWindows(), 1);
    EXPECT_EQ(played("BubbleClip"), 1);
    EXPECT_FALSE(at(DY - 1, 0)->visible());
    EXPECT_FALSE(at(DY - 1, 0)->object().get<TouchArea>()->enabled);

    page->PauseHandle();
    EXPECT_EQ(pausedWindows(), 1) << "a second press does nothing";
    EXPECT_EQ(played("BubbleClip"), 1);
}

TEST_F(GamePage, JewelsFallingWhenThePauseComesStayHiddenAndTakeNoTouchOnceLanded) {
    setGrid({"1..........", "2..........", "000........"});
    touchCell(DY - 1, 1);
    // The explosion delay is 0.1 s and a fall of one cell takes about 0.29 s. The touch's two
    // frames and this wait come to about 0.18 s, so the jewels are still in the air.
    run(0.15f); // the fall has begun
    ASSERT_FALSE(page->fallingBlocks.empty());
    page->PauseHandle();
    // Falling jewels are out of the grid until they land, so hiding the grid's cells alone would
    // miss them.
    for (const Ref<Block>& b : page->fallingBlocks)
        EXPECT_FALSE(b->visible());
    settle();
    Block* landed = at(DY - 1, 0);
    ASSERT_NE(landed, nullptr);
    EXPECT_FALSE(landed->visible());
    EXPECT_FALSE(landed->object().get<TouchArea>()->enabled);
}

TEST_F(GamePage, PausingAfterTheGameOverWindowHasOpenedDoesNothing) {
    endGame();
    audio().clearHistory();
    page->PauseHandle();
    EXPECT_FALSE(page->pauseBool);
    EXPECT_EQ(pausedWindows(), 0);
    EXPECT_EQ(played("BubbleClip"), 0);
}

TEST_F(GamePage, ATenSecondPauseLeavesTheRestOfTheRowIntervalUnchanged) {
    setGrid({"01010101010"}, true);
    // A fresh interval starts with the next row clock firing.
    page->lastRowTime = static_cast<int>(rt.time() * 1000);
    const int start = page->lastRowTime;
    run(2.5f);
    page->PauseHandle();
    run(10);
    EXPECT_EQ(page->noOfRowsAdded, 0);
    Pausewins* window = page->PauseWins_Obj.get();
    ASSERT_TRUE(window && window->ready());
    const int pausedAt = page->PauseTimes;
    window->PlayHandle();
    run(0.45f);
    ASSERT_FALSE(page->pauseBool);
    // Resuming moves lastRowTime on by the length of the pause: the 10 s plus about 0.4 s in which
    // the window closes, hence 10400 to 10470.
    const int paused = page->lastRowTime - start;
    EXPECT_GE(paused, 10400);
    EXPECT_LE(paused, 10470);
    EXPECT_EQ(pausedAt, start + 2500);

    // The row is due 5 s of play after the interval began: 2.5 s before the pause and 2.5 s after it.
    const float due = static_cast<float>(start + paused + page->timePerRow) / 1000;
    // Stops 0.05 s short. Stepping can overshoot by up to a frame, about 0.016 s, so the row is
    // still not due; the next 0.3 s carries the clock past it.
    run(due - rt.time() - 0.05f);
    EXPECT_EQ(page->noOfRowsAdded, 0);
    run(0.3f);
    EXPECT_EQ(page->noOfRowsAdded, 1);
    EXPECT_TRUE(at(DY - 1, 0)->visible()) << "the jewels are back";
}

TEST_F(GamePage, TheGameOverWindowOpensOnceAfterTheLastJewelHasDropped) {
    setGrid(fullColumn(), true);
    while (!page->isOver && rt.time() < 30)
        rt.step(DT);
    ASSERT_TRUE(page->isOver);
    // The window has to be there as soon as dropNums reaches 0, so no frame is run between this
    // loop and the count after it.
    while (page->dropNums > 0 && rt.time() < 40) {
        EXPECT_EQ(children("OverWins_link"), 0) << "jewels still dropping: " << page->dropNums;
        rt.step(DT);
    }
    EXPECT_EQ(children("OverWins_link"), 1);
    page->showGameOverWins();
    run(3);
    EXPECT_EQ(children("OverWins_link"), 1);
}

TEST_F(GamePage, AGameOverWithNoScoreAndNoBestWiresTheButtonsRightAfterTheEntrance) {
    endGame();
    OverWins* window = page->OverWins_Obj.get();
    EXPECT_FALSE(window->ready());
    // The entrance takes about 0.4 s, so ready() is read on both sides of it, at 0.3 and 0.45 s.
    // With both numbers at 0 there is nothing to count and no click to hear.
    run(0.3f);
    EXPECT_FALSE(window->ready());
    run(0.15f);
    EXPECT_TRUE(window->ready());
    EXPECT_EQ(played("AddScoreClip"), 0);
    EXPECT_EQ(window->ScoreNum->crrrentScore, 0);
    EXPECT_EQ(window->BestNum->crrrentScore, 0);
}

TEST_F(GamePageBest1000, ANewBestIsStoredBeforeTheWindowShowsAndBothCountersEndOnIt) {
    setGrid(BOMBS, true);
    tapBombs(2);
    ASSERT_EQ(page->score(), 1600);
    EXPECT_EQ(stored(), 1000);
    setGrid(fullColumn(), true);
    while (!page->OverWins_Obj && rt.time() < 60)
        rt.step(DT);
    OverWins* window = page->OverWins_Obj.get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(stored(), 1600) << "stored as the window opens";

    // Pressing the menu button while the window counts does nothing.
    run(0.6f);
    ASSERT_FALSE(window->ready());
    touch(window->MenuBtn->object());
    run(0.5f);
    EXPECT_FALSE(window->ready());
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);

    run(2);
    ASSERT_TRUE(window->ready());
    EXPECT_EQ(window->ScoreNum->crrrentScore, 1600);
    EXPECT_EQ(window->BestNum->crrrentScore, 1600);
    // Steps of 80 and of 53 every frame, the click at most every 0.2 s.
    EXPECT_GE(played("AddScoreClip"), 4);
    EXPECT_LE(played("AddScoreClip"), 10);

    touch(window->MenuBtn->object());
    run(0.4f + 0.6f);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
    EXPECT_EQ(rt.find("MainPage"), nullptr);
}

TEST_F(GamePage, TheBestIsStoredWhenThePauseWindowHasOpened) {
    setGrid({"B.........."});
    touchCell(DY - 1, 0);
    settle();
    page->PauseHandle();
    EXPECT_EQ(stored(), 0);
    run(0.45f);
    EXPECT_EQ(stored(), 800);
}

TEST_F(GamePage, TheBestIsStoredWhenTheAppQuits) {
    setGrid({"B.........."});
    touchCell(DY - 1, 0);
    settle();
    rt.applicationQuit();
    EXPECT_EQ(stored(), 800);
}

TEST_F(GamePage, ThePauseWindowResumesOrLeavesForTheMenu) {
    page->PauseHandle();
    run(0.45f);
    Pausewins* window = page->PauseWins_Obj.get();
    ASSERT_TRUE(window && window->ready());
    touch(window->ReumseBtn->object());
    run(0.3f);
    EXPECT_TRUE(page->pauseBool) << "the window shrinks first";
    run(0.15f);
    EXPECT_FALSE(page->pauseBool);
    EXPECT_EQ(pausedWindows(), 0);

    page->PauseHandle();
    run(0.45f);
    // The window is fetched again, since the pointer above belongs to the one that has closed.
    touch(page->PauseWins_Obj->MenuBtn->object());
    run(1);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
    EXPECT_EQ(rt.find("MainPage"), nullptr);
}

TEST_F(GamePage, GoingToTheBackgroundPausesWithTheWindowShowing) {
    rt.applicationPause(true);
    EXPECT_TRUE(page->pauseBool);
    EXPECT_EQ(pausedWindows(), 1);
    rt.applicationPause(false);
    run(1);
    EXPECT_TRUE(page->pauseBool) << "coming back leaves the game paused";
    rt.applicationPause(true);
    EXPECT_EQ(pausedWindows(), 1);
}

TEST_F(GamePage, APausedGameWithItsWindowStillAsksForNoFrame) {
    // The row clock is left running and the grid holds all three kinds of bomb, so whatever they
    // might still ask for during the pause would show.
    setGrid({"R....B....C", "01201201201"}, true);
    page->PauseHandle();
    run(1);
    EXPECT_EQ(rt.nextDueIn(), std::numeric_limits<float>::infinity());
}

// Does not call open(), so the test can start the game page itself and act while the page is still
// coming in.
struct GamePageSlide : GamePageFixture {};

TEST_F(GamePageSlide, AGameThatStartsInTheBackgroundStartsPaused) {
    rt.step(DT);
    SceneObject* controlObject = rt.find("GameControl");
    controlObject->get<GameControl>()->GoToPage(GameControl::MAIN_INDEX, nullptr);
    run(0.2f);
    rt.applicationPause(true);
    run(0.5f);
    MainPage* game = rt.find("MainPage")->get<MainPage>();
    EXPECT_TRUE(game->init);
    EXPECT_TRUE(game->pauseBool);
    EXPECT_TRUE(game->PauseWins_Obj);
}

// ---- the keyboard --------------------------------------------------------------------------------------

struct Keyboard : GamePage {
    KeyboardPlay& keys() { return *page->object().get<KeyboardPlay>(); }
    bool cursorShown() { return keys().shown(); }
    // The cursor's cell, read from where it stands.
    std::pair<int, int> cursorCell() {
        // World units become design pixels: 100 to a unit, with the origin at (240, 400) and y
        // pointing up in the world but down in the design, so (0, 1) is pixel (240, 300). Taking
        // off the board's offset and dividing by the cell size gives the cell, rounded to absorb
        // float error. The row comes first in the pair.
        const Vec3 p = keys().Cursor->position();
        const float x = p.x * 100 + 240;
        const float y = 400 - p.y * 100;
        return {static_cast<int>(std::lround((y - GameConfig::BHOLD_OFF_Y) / GameConfig::BLOCK_SIZE)),
                static_cast<int>(std::lround((x - GameConfig::BHOLD_OFF_X) / GameConfig::BLOCK_SIZE))};
    }
    void keys(const std::string& name, int times) {
        for (int i = 0; i < times; ++i)
            key(name);
    }
};

TEST_F(Keyboard, TheFirstArrowShowsTheCursorWhereItWasAndTheEdgesStopIt) {
    EXPECT_FALSE(cursorShown());
    key("up");
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(cursorCell(), std::make_pair(DY - 1, 5));
    // The edges are visited in turn, each from the cell where the one before ended. Left starts at
    // column 5, so 5 of the 20 presses reach column 0 and the other 15 must do nothing.
    const struct {
        const char* key;
        std::pair<int, int> cell;
    } edges[] = {{"left", {DY - 1, 0}}, {"up", {0, 0}}, {"right", {0, DX - 1}}, {"down", {DY - 1, DX - 1}}};
    for (const auto& edge : edges) {
        keys(edge.key, 20);
        EXPECT_EQ(cursorCell(), edge.cell) << edge.key;
    }
    key("left");
    EXPECT_EQ(cursorCell(), std::make_pair(DY - 1, DX - 2));
}

TEST_F(Keyboard, EnterTapsTheJewelUnderTheCursorAsATouchWould) {
    // The three 0s form one group, and the keys lead to its top left jewel: shown at column 5,
    // five steps left, one up.
    setGrid({"00.........", "01........."});
    key("down"); // shows it on the bottom row's middle
    keys("left", 5);
    keys("up", 1);
    key("return");
    EXPECT_EQ(page->score(), 50);
    EXPECT_TRUE(page->isExploding);
    settle();
    // This picture fills the bottom row only, so the cursor, still one row higher, has no jewel
    // under it. Laying it also clears the sounds, so the error clip counted below can only come
    // from the last press.
    setGrid({"01........."});
    key("space");
    EXPECT_EQ(page->score(), 50) << "the cursor stands over an empty cell now";
    key("down");
    key("space");
    EXPECT_EQ(played("ErrorClip"), 1) << "a lone jewel refuses, as it does a touch";
}

TEST_F(Keyboard, EnterOverAnEmptyCellOrALockedJewelDoesNothing) {
    setGrid({"000.111...."});
    key("up");
    keys("up", 3);
    key("return");
    EXPECT_EQ(page->score(), 0);
    EXPECT_FALSE(page->isExploding);
    EXPECT_TRUE(audio().history().empty());

    touchCell(DY - 1, 0); // the board is locked until this group has gone and the rest settled
    keys("down", 3);
    key("return");
    EXPECT_EQ(page->score(), 50);
}

TEST_F(Keyboard, APressOfThePointerHidesTheCursor) {
    key("left");
    ASSERT_TRUE(cursorShown());
    touchCell(DY - 1, 8);
    EXPECT_FALSE(cursorShown());
    // Neither the left above nor this right moves the cursor, as each only brings it into view;
    // hence column 5 and not 4 or 6.
    key("right");
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(cursorCell(), std::make_pair(DY - 1, 5)) << "back where it was";
}

TEST_F(Keyboard, EscapePausesAndResumesFromTheStillPauseWindowAndPIsThePauseButton) {
    key("left");
    key("escape");
    EXPECT_TRUE(page->pauseBool);
    EXPECT_FALSE(cursorShown());
    // This press comes a frame after the window began to open and is dropped, not kept until the
    // window is ready.
    key("escape");
    run(0.5f);
    EXPECT_TRUE(page->pauseBool) << "not while the window grows";
    key("left");
    EXPECT_FALSE(cursorShown()) << "no cursor over a paused game";
    key("p");
    EXPECT_EQ(pausedWindows(), 1);
    key("escape");
    run(0.45f);
    EXPECT_FALSE(page->pauseBool);
    key("p");
    EXPECT_TRUE(page->pauseBool);
}

TEST_F(Keyboard, EscapeLeavesAFinishedGameOnceItsWindowHasCounted) {
    endGame();
    // endGame returns as the window opens, so this escape comes too early and is dropped. The game
    // has no score to count, so the window is ready after its entrance alone.
    key("escape");
    run(0.5f);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);
    ASSERT_TRUE(page->OverWins_Obj->ready());
    key("escape");
    run(1);
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
}

// ---- popups and adverts --------------------------------------------------------------------------------

// On the iPhone both popups can open: the gates are opened wide, so any request that is made opens one.
struct GamePagePopups : GamePageFixture {
    GamePagePopups() : GamePageFixture(0, GameConfig::IPHONE) {
        open();
        GameData::NetAvailable = 1;
        GameData::tuijian_Rate = 10;
        GameData::RateAppId = "1";
        GameData::tujian_icon = "icon";
        GameData::tujian_appId = "app";
    }
    bool popupOpen() const { return static_cast<bool>(page->PopupObj); }
    void gameOverAt(int level) {
        page->level(level);
        setGrid(fullColumn(), true);
        while (!page->OverWins_Obj && rt.time() < 60)
            rt.step(DT);
        ASSERT_TRUE(page->OverWins_Obj);
    }
};

TEST_F(GamePagePopups, APauseOffersAPopupFromLevelTwo) {
    page->PauseHandle();
    EXPECT_FALSE(popupOpen());
    // Resuming by hand skips the window's closing. Without it the second pause would be refused as
    // a repeat.
    page->ResumeHandle();
    page->level(2);
    page->PauseHandle();
    EXPECT_TRUE(popupOpen());
}

TEST_F(GamePagePopups, AGameOverAtLevelTwoOffersNoPopup) {
    // Level 2 is enough for a pause to offer a popup but not for a game over, whose offers begin
    // at 3.
    gameOverAt(2);
    EXPECT_FALSE(popupOpen());
}

TEST_F(GamePagePopups, AGameOverFromLevelThreeOffersAPopup) {
    gameOverAt(3);
    EXPECT_TRUE(popupOpen());
}

} // namespace
} // namespace glint::test
