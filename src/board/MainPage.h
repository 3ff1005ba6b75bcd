#pragma once

#include "board/Block.h"
#include "board/publicMethods.h"
#include "display/IntervalTimer.h"
#include "display/Sprite.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "runtime/Vec3.h"

#include <array>
#include <vector>

namespace glint {

class DisplayObject;
class MusicManage;
class SoundManage;
struct Template;

// The page a game is played on: the grid and its jewels, the tap resolution, the fall and the column
// merge, the rising rows, the level and the game-over drop, all driven by the page's interval timers.
//
// A tap is strictly serial: explosion delay, fall, merge, then the board is open again; until then no
// jewel takes a press and no row rises. Motions are computed from the time since they started, so a late
// timer step changes neither their speed nor where they land.
class MainPage : public Sprite {
public:
    static const MethodTable& methods();

    MainPage();

    // Starts the game: board holder, score and level, the five timers, the first rows and the preview.
    void initGame();

    int level() const { return _level; }
    void level(int value);
    int score() const { return _score; }
    void score(int value);
    int highscore() const { return _highscore; }
    void highscore(int value);

    // Tap resolution.
    void blockClicked(Block& block);
    std::vector<Block*> getGroup(Block& block);
    std::vector<Block*> getAdjacentSameColouredBlocks(Block& block);
    bool getBlockIsInGroup(const Block& block, const std::vector<Block*>& group) const;
    std::vector<Block*> getExplodeGroup(Block& block);
    std::vector<Block*> getExplopeRowBomb(Block& block);
    std::vector<Block*> getExplopeColBomb(Block& block);
    void onExplodeTime();
    // Effects at world positions, as children of the page.
    void ShowExplision(int id, float xx, float yy);
    void ShowBombExplision(float xx, float yy);
    void ShowRowExp(int Type, float xx, float yy);
    void ShowPopScore(Vec3 pos, int score);

    // Fall and merge steps.
    void onFallTime();
    void onMergeTime();

    // Row feed.
    void createNextBlocks();
    void onNextTime();
    void onAddTime(const ParamsPtr& Para);
    void onAddTimeCompleted();
    void gameOver();
    void DropOneComplete();
    // Called by the last jewel to leave the screen after game over; opens the game-over step once.
    void showGameOverWins();

    // A new jewel under the board holder, owned by this page, at (column, row) or in the preview strip.
    Block* newBlock(int column, int row, int colour, bool isNext);
    // The board is not open to the player: a tap is being resolved, a row is rising, or the game is over.
    bool boardLocked() const;

    // Set with the page (scene content).
    ObjectRef TimeBg;
    const Template* Empty_link = nullptr;
    const Template* Block_link = nullptr;
    const Template* Timer_link = nullptr;
    ObjectRef timeBar;
    std::array<const Template*, 5> Exp_link{};
    const Template* BombExplosion = nullptr;
    const Template* RowBomb_link = nullptr;
    const Template* PopScore_link = nullptr;
    ObjectRef KuangBG;
    // The sound players; the game controller will own them.
    Ref<SoundManage> Sound;
    Ref<MusicManage> Music;

    bool newRecord = false;
    int block_num = 3;
    int _level = 1;
    int _highscore = 0;
    int _score = 0;
    int BeforeScore = 0;
    int BeforeHighScore = 0;
    int noOfRowsAdded = 0;
    int timePerRow = 1000;
    BlockGrid blocks;
    std::vector<Ref<Block>> nextBlocks;
    std::vector<Ref<Block>> fallingBlocks;
    std::vector<Ref<Block>> mergingBlocks;
    Ref<IntervalTimer> nextTimer;
    Ref<IntervalTimer> addTimer;
    Ref<IntervalTimer> explodeTimer;
    Ref<IntervalTimer> fallTimer;
    Ref<IntervalTimer> mergeTimer;
    int startFallTime = 0;
    int startMergeTime = 0;
    int lastRowTime = 0;
    int dropNums = 0;
    Ref<DisplayObject> blocksHolder;
    bool isExploding = false;
    bool pauseBool = false;
    int PauseTimes = 0;
    // The game-over drop has begun; the game-over step has been opened.
    bool isOver = false;
    bool overWinsShown = false;

private:
    void createBlocks();
    void generateNextBlocks();
    void addRow();
    void checkFall();
    void checkMerge();
    void resumeControl();
    void showNewRecord();

    Ref<IntervalTimer> makeTimer();
    void playSound(int soundId, float volume);
    int nowMs() const;
    int randomColour() const;
    Block* cell(int row, int column) const;
    // f(jewel, row) for every jewel in rows 0 to rows - 1, row by row from the top, left to right.
    template <class F> void forEachJewel(int rows, F&& f) const;
    void setCell(int row, int column, Block* block);
    SceneObject& effectAt(const Template& recipe, float xx, float yy);
    // An explosion effect, drawn on the "Effect" layer.
    void explosionAt(const Template& recipe, float xx, float yy);
};

} // namespace glint
