#include "data/GameConfig.h"

#include <gtest/gtest.h>

using namespace glint;

TEST(GameConfig, InitBuildsTheColourListAndTheBombCodesFollowIt) {
    // This test executable runs nothing else, so the first look is before init.
    EXPECT_TRUE(GameConfig::BLOCK_COLOURS.empty());
    EXPECT_EQ(GameConfig::Block_num, 0);
    GameConfig::init();
    EXPECT_EQ(GameConfig::BLOCK_COLOURS, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GameConfig::Block_num, 5);
    EXPECT_EQ(GameConfig::Bomb_Color, GameConfig::Block_num + 0);
    EXPECT_EQ(GameConfig::RowBomb_Color, GameConfig::Block_num + 1);
    EXPECT_EQ(GameConfig::ColBomb_Color, GameConfig::Block_num + 2);
    // A game's reshuffle is undone by the next init.
    GameConfig::BLOCK_COLOURS = {3, 1, 4, 0, 2};
    GameConfig::init();
    EXPECT_EQ(GameConfig::BLOCK_COLOURS, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(GameConfig, TheBoardGeometryPutsTheRowsWhereTheLayoutExpects) {
    EXPECT_EQ(GameConfig::BHOLD_OFF_Y, 166);
    EXPECT_EQ(GameConfig::NBHOLD_OFF_Y, 726);
    EXPECT_EQ(GameConfig::BHOLD_OFF_Y + 12 * GameConfig::BLOCK_SIZE, 670);
    EXPECT_EQ(GameConfig::BHOLD_OFF_Y + GameConfig::DIMENSION_Y * GameConfig::BLOCK_SIZE, 712);
    // The interval reaches its floor at level 16 and stays there.
    EXPECT_EQ(GameConfig::LEVEL_INITIALTIMEPERROW - 15 * GameConfig::LEVEL_TIMEPERROWDECREASE,
              GameConfig::LEVEL_MINTIMEPERROW);
}
