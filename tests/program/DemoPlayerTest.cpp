#include "program/DemoPlayer.h"
#include "app/GameControl.h"
#include "app/GameStatics.h"
#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "program/GameProbe.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glint;

namespace {

// Each test starts from the process-wide state of a first start: no page yet, an empty store.
void firstStart() {
    test::ProcessState::reset();
}

int gameOverWindows(const MainPage& page) {
    const auto& children = page.object().children();
    return static_cast<int>(std::count_if(children.begin(), children.end(), [](const auto& child) {
        return child->name() == "OverWins_link" && !child->destroyed();
    }));
}

} // namespace

TEST(DemoPlayer, PlaysASeededGameToItsEndAndEveryJewelIsDisposed) {
    for (std::uint64_t seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        firstStart();
        Runtime rt(Runtime::Options{.seed = seed});
        rt.log().setSink(nullptr);
        GameScene::build(rt);
        MainPage* page = GameScene::openGame(rt);
        DemoPlayer demo(rt);
        int rulesDrawn = 0;
        while (!page->overWinsShown && rt.time() < 3600) {
            Random rules = rt.random();
            demo.step();
            rulesDrawn += Random(rt.random()).next() != rules.next();
            rt.step();
            const auto board = GameProbe::board(rt);
            ASSERT_TRUE(board.has_value());
        }
        ASSERT_TRUE(page->overWinsShown);
        EXPECT_GT(page->score(), 0);
        EXPECT_GT(demo.taps(), 10);
        EXPECT_EQ(rulesDrawn, 0) << "the demo player draws from the visual stream alone";
        EXPECT_EQ(page->dropNums, 0);
        EXPECT_EQ(gameOverWindows(*page), 1);
        const std::string board = *GameProbe::board(rt);
        std::string empty;
        for (int i = 0; i < 14; ++i)
            empty += "...........\n";
        EXPECT_EQ(board.substr(0, board.find("next")), empty);
        // Only the preview jewels are left under the board holder.
        int left = 0;
        for (const auto& child : page->blocksHolder->object().children())
            left += !child->destroyed() && child->get<Block>() && !child->get<Block>()->IsNext;
        EXPECT_EQ(left, 0);
        EXPECT_NE(GameProbe::state(rt).find("over=1"), std::string::npos);

        // The game stays over: nothing more happens however long it runs on.
        const int score = page->score();
        for (int i = 0; i < 600; ++i) {
            demo.step();
            rt.step();
        }
        EXPECT_EQ(page->score(), score);
        EXPECT_EQ(gameOverWindows(*page), 1);
    }
}

TEST(DemoPlayer, OnTheMenuPressesPlayAndThenPlaysTheGame) {
    firstStart();
    Runtime rt(Runtime::Options{.seed = 7});
    rt.log().setSink(nullptr);
    GameScene::build(rt);
    rt.step();
    ASSERT_EQ(rt.find("MainPage"), nullptr) << "the game starts on the menu";
    DemoPlayer demo(rt);
    while (demo.taps() == 0 && rt.time() < 10) {
        demo.step();
        rt.step();
    }
    const SceneObject* game = rt.find("MainPage");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(demo.taps(), 1) << "a tap on the board";
    EXPECT_EQ(GameControl::GAME_STATE, GameControl::MAIN_INDEX);
}

TEST(GameProbe, DescribesTheBoardAndTheStateOfTheGame) {
    firstStart();
    Runtime rt(Runtime::Options{.seed = 9});
    rt.log().setSink(nullptr);
    EXPECT_FALSE(GameProbe::board(rt).has_value());
    EXPECT_EQ(GameProbe::state(rt),
              "page=- score=- level=- best=- rows=- colours=- paused=- over=- locked=- window=- focus=-");
    EXPECT_EQ(GameProbe::prefs(), "");

    GameScene::build(rt);
    MainPage* page = GameScene::openGame(rt);
    const std::string board = *GameProbe::board(rt);
    std::string expected;
    for (int r = 0; r <= 13; ++r) {
        for (int c = 0; c < 11; ++c) {
            const Block* b = publicMethods::Get2AryBlock(page->blocks, r, c, false, nullptr);
            expected += b ? static_cast<char>('0' + b->colour()) : '.';
        }
        expected += '\n';
    }
    expected += "next ";
    for (const auto& ref : page->nextBlocks)
        expected += static_cast<char>('0' + ref->colour());
    EXPECT_EQ(board, expected);
    EXPECT_EQ(std::count(board.begin(), board.end(), '\n'), 14);
    EXPECT_EQ(GameProbe::state(rt),
              "page=2 score=0 level=1 best=0 rows=0 colours=3 paused=0 over=0 locked=0 window=- focus=-");

    // Bombs print as letters: the board's rules hold them.
    for (const auto& [code, letter] :
         {std::pair{GameConfig::RowBomb_Color, 'R'}, std::pair{GameConfig::ColBomb_Color, 'C'},
          std::pair{GameConfig::Bomb_Color, 'B'}}) {
        page->board()->set(12, 0, code);
        EXPECT_EQ(GameProbe::board(rt)->at(12 * 12), letter);
    }
    page->isExploding = true;
    EXPECT_NE(GameProbe::state(rt).find("locked=1"), std::string::npos);
}
