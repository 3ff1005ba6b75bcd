// What `state` says of the windows: the front-most one open, by its name.
#include "app/GameControl.h"
#include "app/MenuPage.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "program/GameProbe.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"
#include "windows/LeaderboardWins.h"

#include <gtest/gtest.h>

namespace glint {
namespace {

// The 8 skips " window=" itself. The value ends at the next space; when it is the last field,
// substr cuts the oversized length at the end of the line.
std::string window(Runtime& rt) {
    const std::string state = GameProbe::state(rt);
    const std::size_t from = state.rfind(" window=") + 8;
    return state.substr(from, state.find(' ', from) - from);
}

void run(Runtime& rt, float seconds) {
    for (float t = 0; t < seconds; t += Runtime::DEFAULT_STEP)
        rt.step();
}

TEST(WindowProbe, NamesTheFrontMostWindow) {
    // These settings are static and outlive a test, so they are put into a known state before the
    // scene is built. The stored best of 1000 is what makes 1020 a record.
    GameData::setStore(nullptr);
    GameData::Init = false;
    GameControl::GAME_STATE = 0;
    GameData::SaveIntPrefs("HIGHSCORES_0", 1000);
    Runtime rt(Runtime::Options{.seed = 9});
    rt.log().setSink(nullptr);
    GameScene::build(rt);
    MainPage& page = *GameScene::openGame(rt);
    EXPECT_EQ(window(rt), "-");

    page.score(1020); // a new best: the badge grows in and goes again within 1.4 s
    rt.step();
    EXPECT_EQ(window(rt), "record");
    page.PauseHandle();
    EXPECT_EQ(window(rt), "pause") << "the game windows stand over the badge";
    page.ResumeHandle();
    // Two seconds outlast the badge's 1.4, so nothing is left in front.
    run(rt, 2);
    EXPECT_EQ(window(rt), "-");

    page.showGameOverWins();
    rt.step();
    EXPECT_EQ(window(rt), "over");
    ASSERT_TRUE(LeaderboardWins::open(rt));
    EXPECT_EQ(window(rt), "leaderboard");
    // The game-over window was still open underneath, so its name returns.
    LeaderboardWins::find(rt)->object().destroy();
    rt.step();
    EXPECT_EQ(window(rt), "over");

    page.MenuHandle();
    // CurGameView is read only after the slide's time has passed, when it should hold the menu.
    run(rt, GameControl::SLIDE_TIME + 0.2f);
    MenuPage* menu = rt.find("GameControl")->get<GameControl>()->CurGameView->get<MenuPage>();
    ASSERT_NE(menu, nullptr);
    menu->ShowThanksPop();
    EXPECT_EQ(window(rt), "popup");
    GameData::setStore(nullptr);
}

} // namespace
} // namespace glint
