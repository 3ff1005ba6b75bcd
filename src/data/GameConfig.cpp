/*
 * Defines the settings that change at run time; init() fills the colour list, and Block_num
 * follows from its length.
 */
#include "data/GameConfig.h"

namespace glint {

int GameConfig::BHOLD_OFF_Y = BHOLD_OFF_Y_DESIGN;
int GameConfig::NBHOLD_OFF_Y = NBHOLD_OFF_Y_DESIGN;
std::vector<int> GameConfig::BLOCK_COLOURS;
int GameConfig::Block_num = 0;
int GameConfig::GemsNum = 0;
int GameConfig::SignInGemNum = 2;
bool GameConfig::GemChange = false;

void GameConfig::init() {
    // The codes 0 to 4 make Block_num 5, so the jewel codes end just below Bomb_Color.
    BLOCK_COLOURS = {0, 1, 2, 3, 4};
    Block_num = static_cast<int>(BLOCK_COLOURS.size());
}

} // namespace glint
