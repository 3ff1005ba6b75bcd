#include "program/DemoPlayer.h"
#include "program/GameProbe.h"
#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glint;

namespace {

int gameOverSteps(const Runtime& rt) {
    const auto& lines = const_cast<Runtime&>(rt).log().captured();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const Log::Line& l) {
        return l.text.rfind("MainPage: game over", 0) == 0;
    }));
}

} // namespace

TEST(DemoPlayer, PlaysASeededGameToItsEndAndEveryJewelIsDisposed) {
    for (std::uint64_t seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        Runtime rt(Runtime::Options{.seed = seed});
        rt.log().setSink(nullptr);
        rt.log().startCapture();
        GameScene::build(rt);
        MainPage* page = rt.find("MainPage")->get<MainPage>();
        DemoPlayer demo(rt);
        while (!page->overWinsShown && rt.time() < 3600) {
            demo.step();
            rt.step();
            const auto board = GameProbe::board(rt);
            ASSERT_TRUE(board.has_value());
        }
        ASSERT_TRUE(page->overWinsShown);
        EXPECT_GT(page->score(), 0);
        EXPECT_GT(demo.taps(), 10);
        EXPECT_EQ(page->dropNums, 0);
        EXPECT_EQ(gameOverSteps(rt), 1);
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
        EXPECT_EQ(gameOverSteps(rt), 1);
    }
}

TEST(GameProbe, DescribesTheBoardAndTheStateOfTheGame) {
    Runtime rt(Runtime::Options{.seed = 9});
    rt.log().setSink(nullptr);
    EXPECT_FALSE(GameProbe::board(rt).has_value());
    EXPECT_EQ(GameProbe::state(rt),
              "page=- score=- level=- best=- rows=- colours=- paused=- over=- locked=-");
    EXPECT_EQ(GameProbe::prefs(rt), "");

    GameScene::build(rt);
    const std::string board = *GameProbe::board(rt);
    MainPage* page = rt.find("MainPage")->get<MainPage>();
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
              "page=2 score=0 level=1 best=0 rows=0 colours=3 paused=0 over=0 locked=0");

    // Bombs print as letters.
    Block* b = publicMethods::Get2AryBlock(page->blocks, 12, 0, false, nullptr);
    b->setBomb(GameConfig::RowBomb_Color);
    EXPECT_EQ(GameProbe::board(rt)->at(12 * 12), 'R');
    b->setBomb(GameConfig::ColBomb_Color);
    EXPECT_EQ(GameProbe::board(rt)->at(12 * 12), 'C');
    b->setBomb(GameConfig::Bomb_Color);
    EXPECT_EQ(GameProbe::board(rt)->at(12 * 12), 'B');
    page->isExploding = true;
    EXPECT_NE(GameProbe::state(rt).find("locked=1"), std::string::npos);
}
