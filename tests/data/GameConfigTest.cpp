#include "data/GameConfig.h"
#include "data/DataStatics.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace glint;

// The game page tells a missing start-up by the empty colour list, so a fresh process must start with one.
// The check runs in a process started anew, which also holds on a repeated run of the tests.
TEST(GameConfig, AFreshProcessHasNoColoursUntilInit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(GameConfig::BLOCK_COLOURS.empty() && GameConfig::Block_num == 0 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(GameConfig, InitBuildsTheColourListAndTheBombCodesFollowIt) {
    test::ProcessState::reset();
    GameConfig::init();
    EXPECT_EQ(GameConfig::BLOCK_COLOURS, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GameConfig::Block_num, 5);
    // A bomb's picture is chosen by its code minus Block_num.
    EXPECT_EQ(GameConfig::Bomb_Color, GameConfig::Block_num + 0);
    EXPECT_EQ(GameConfig::RowBomb_Color, GameConfig::Block_num + 1);
    EXPECT_EQ(GameConfig::ColBomb_Color, GameConfig::Block_num + 2);
    // A game's reshuffle, or a shortened list, is undone by the next init, which never adds to the list.
    GameConfig::BLOCK_COLOURS = {3, 1, 4};
    GameConfig::Block_num = 3;
    GameConfig::init();
    EXPECT_EQ(GameConfig::BLOCK_COLOURS, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GameConfig::Block_num, 5);
}
