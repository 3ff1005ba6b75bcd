#pragma once

#include <vector>

namespace glint {

// The game's fixed numbers, process-wide. The settings that nothing changes after start-up are constants;
// the board offsets (moved once by the screen fitting), the colour list and the gem values change at run
// time and are plain statics.
class GameConfig {
public:
    GameConfig() = delete;

    // Platform codes.
    static constexpr int IPHONE = 1;
    static constexpr int ANDROID = 2;

    // The design area in world units.
    static constexpr float Game_Width = 4.8f;
    static constexpr float Game_Height = 8.0f;

    // Sound clip numbers.
    static constexpr int HighScoreClip = 1;
    static constexpr int BubbleClip = 2;
    static constexpr int AddScoreClip = 3;
    static constexpr int CrushClip = 4;
    static constexpr int BombClip = 5;
    static constexpr int rowBombClip = 6;
    static constexpr int BounsClip = 7;
    static constexpr int AddRowClip = 8;
    static constexpr int ErrorClip = 9;
    static constexpr int GameOverClip = 10;

    // The board: columns, rows of the field (the grid has one more, the staging row), cell pitch and the
    // design position of column 0 and row 0.
    static constexpr int DIMENSION_X = 11;
    static constexpr int DIMENSION_Y = 13;
    static constexpr int BLOCK_SIZE = 42;
    static constexpr int BHOLD_OFF_X = 30;
    static int BHOLD_OFF_Y;
    // Where the screen fitting starts from when it raises BHOLD_OFF_Y and NBHOLD_OFF_Y.
    static constexpr int BHOLD_OFF_Y_DESIGN = 166;
    static constexpr int NBHOLD_OFF_Y_DESIGN = 726;

    // The row feed, in milliseconds.
    static constexpr int LEVEL_INITIALTIMEPERROW = 5000;
    static constexpr int LEVEL_TIMEPERROWDECREASE = 200;
    static constexpr int LEVEL_MINTIMEPERROW = 2000;
    static constexpr int BLOCK_ADDROWTIME = 100;
    static constexpr int LEVEL_ROWS = 10;

    // Design px per second squared.
    static constexpr int BLOCK_FALLACCELERATION = 1000;
    // Design y of the preview row below the board.
    static int NBHOLD_OFF_Y;
    static constexpr int BLOCK_INITIALROWS = 6;

    // Groups, bombs and scores.
    static constexpr int BLOCK_MINGROUPSIZE = 3;
    static constexpr int BLOCK_BOMBEXPLODERADIUS = 2;
    static constexpr int SCORE_GROUP = 50;
    static constexpr int SCORE_EXTRA = 20;
    static constexpr int SCORE_BOMB = 800;
    static constexpr int BLOCK_BOMBGROUPSIZE = 13;
    static constexpr int BLOCK_BOMBRCGROUPSIZE = 11;
    static constexpr int BLOCK_BOMBMINSIZE = 8;
    // Design px per second.
    static constexpr int BLOCK_MERGESPEED = 200;

    // The jewel colour codes; the first `block_num` of the game page are in play. Empty until init().
    static std::vector<int> BLOCK_COLOURS;
    // Block.state of a jewel and of a bomb.
    static constexpr int N = 0;
    static constexpr int B = 1;
    // Number of jewel colour codes, and the first bomb code; 0 until init().
    static int Block_num;
    static constexpr int Bomb_Color = 5;
    static constexpr int RowBomb_Color = 6;
    static constexpr int ColBomb_Color = 7;

    // Gems.
    static constexpr int earnGems = 5;
    static int GemsNum;
    static int SignInGemNum;
    static bool GemChange;

    // Makes the colour list 0..4 and sets Block_num; once per process, before the first page.
    static void init();
};

} // namespace glint
