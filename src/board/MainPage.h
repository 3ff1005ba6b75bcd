#pragma once

#include "app/PageInterface.h"
#include "board/Block.h"
#include "board/BoardModel.h"
#include "board/publicMethods.h"
#include "display/IntervalTimer.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "runtime/Vec3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace glint {

class DisplayObject;
class GameButton;
class GameScoreScript;
class MusicManage;
class OverWins;
class Pausewins;
class SoundManage;
struct Template;

// The page a game is played on, the view of a BoardModel: it maps the model's cells to jewels, asks the
// model what a tap, a fall, a merge or a rising row does, and animates and sounds what it is told, with the
// level, the score and the game-over drop, all driven by the page's interval timers.
//
// A tap is strictly serial: explosion delay, fall, merge, then the board is open again; until then no
// jewel takes a press and no row rises. Motions are computed from the time since they started, so a late
// timer step changes neither their speed nor where they land.
class MainPage : public PageInterface {
public:
    static const MethodTable& methods();

    MainPage();

    // Once per page: takes the controller's sound players and starts the game.
    // Pauses the music and destroys the page with its board.
    void Dispose() override;
    // The start hook: the captions, then Adaptation.
    void start() override;
    // Raises the board frame and the time bar's background by shares of the screen's extra height, the bar
    // further where it would otherwise stand below the screen's bottom edge.
    void Adaptation();

    // Starts the game: board holder, score and level, the five timers, the first rows and the preview.
    void initGame();

    int level() const { return _level; }
    void level(int value);
    int score() const { return _score; }
    void score(int value);
    int highscore() const { return _highscore; }
    void highscore(int value);
    // The counting step for an increase of the score or the best score: 4 below 120, a thirtieth from there.
    static int addNumFor(int increase) { return increase < 120 ? 4 : increase / 30; }

    // The new-record badge's exit, and its end; `para` is the badge.
    void ShowNewScordWindows(const Value& para);
    void CloseNewScordWindows(const Value& para);
    // The pause button: holds the row feed (the row clock, and a rising row where it stands), hides the
    // jewels and opens the pause window; a tap being resolved goes on. Nothing while paused or once the game
    // is over (from the start of its drop).
    void PauseHandle();
    // From the pause window: the paused time does not count toward the row interval. While the application
    // is in the background the game stays paused and a fresh pause window opens instead.
    void ResumeHandle();
    // Leaves the game for the menu.
    void MenuHandle();
    // Leaves the game for a fresh game page, in one slide.
    void NewGameHandle();
    // Stores the score as best score when it beats the stored one.
    void SaveHighScore();
    // Going to the background pauses the game as the pause button does, so the pause is seen on return.
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

    // Tap resolution.
    void blockClicked(Block& block);
    std::vector<Block*> getGroup(Block& block);
    // f(group) for every group on the field, each as getGroup gives it from its first jewel in reading
    // order, in the order of those jewels; the list is lent for the call. Bombs are in none.
    void forEachGroup(const std::function<void(const std::vector<Block*>&)>& f) const;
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
    // Counts down one jewel that has left the screen after game over (each one calls it as it goes); the
    // last one opens the game-over step.
    void DropOneComplete();
    // Opens the game-over step, once; nothing on a page being left.
    void showGameOverWins();

    // A jewel dropping at game over has left the screen: its cell is empty, and one fewer is to go.
    void droppedOut(Block& block);

    // The board's rules and their grid; none before the game starts or once it has been left.
    const BoardModel* board() const { return model_.get(); }
    BoardModel* board() { return model_.get(); }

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
    const Template* UFont_link = nullptr;
    ObjectRef LevelTxt;
    ObjectRef ScoreTxt;
    ObjectRef HighTxt;
    // The captions written on those anchors at start, from the scene.
    std::string LevelCaption;
    std::string ScoreCaption;
    std::string HighCaption;
    Ref<GameScoreScript> LevelNum;
    Ref<GameScoreScript> ScoreNum;
    Ref<GameScoreScript> HighNum;
    const Template* record_link = nullptr;
    const Template* OverWins_link = nullptr;
    const Template* Pausewins_link = nullptr;
    Ref<GameButton> PauseButton;
    // The open windows.
    Ref<Pausewins> PauseWins_Obj;
    Ref<OverWins> OverWins_Obj;
    // The controller's sound players.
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
    // Frame-clock milliseconds (nowMs), 64-bit: 32 bits run out after 24.8 days of game time.
    std::int64_t startFallTime = 0;
    std::int64_t startMergeTime = 0;
    std::int64_t lastRowTime = 0;
    int dropNums = 0;
    Ref<DisplayObject> blocksHolder;
    bool isExploding = false;
    bool pauseBool = false;
    std::int64_t PauseTimes = 0;
    // The game-over drop has begun; the game-over step has been opened.
    bool isOver = false;
    bool overWinsShown = false;
    // The application is in the background: a game that starts then starts paused.
    bool away = false;

protected:
    void OnPageInit(const ParamsPtr& Para) override;

private:
    // The model, made with the run time's rules stream when first needed.
    BoardModel& model();
    // The effect of a cleared cell at its jewel, by the code the cell held.
    void showCleared(const Block& block, int code);
    std::vector<Block*> jewelsAt(const std::vector<BoardModel::Cell>& cells) const;

    std::unique_ptr<BoardModel> model_;

    void createBlocks();
    void generateNextBlocks();
    void addRow();
    void checkFall();
    void checkMerge();
    void resumeControl();
    void showNewRecord();
    void ShowPausedWins();
    // Every jewel of the board, staging row and moving jewels included, invisible (taking no touches) or
    // visible again.
    void Hide();
    void Show();
    void showJewels(bool shown);
    void clearData();
    // The windows disposed of and the board cleared, then on to the menu or to a new game.
    void leave(bool newGame);
    // Not started yet, or left for the menu: the page has no timers.
    bool leaving() const;
    // The popup a pause or a game over may offer: the recommended app or the rating.
    void offerPopup();
    // Counts a display up by the increase from `from` to `to`.
    static void countUp(GameScoreScript* counter, int from, int to);

    Ref<IntervalTimer> makeTimer();
    void playSound(int soundId, float volume);
    std::int64_t nowMs() const;
    Block* cell(int row, int column) const;
    // f(jewel, row) for every jewel in rows 0 to rows - 1, row by row from the top, left to right.
    template <class F> void forEachJewel(int rows, F&& f) const;
    void setCell(int row, int column, Block* block);
    SceneObject& effectAt(const Template& recipe, float xx, float yy);
    // An explosion effect, drawn on the "Effect" layer.
    void explosionAt(const Template& recipe, float xx, float yy);
};

} // namespace glint
