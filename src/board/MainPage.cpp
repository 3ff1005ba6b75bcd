/*
 * Runs the game page: it asks BoardModel what a tap, a fall, a merge or a new row does and moves
 * the jewels' pictures to match. A tap goes from blockClicked through the explode, fall and merge
 * timers to resumeControl, which gives the board back. The row clock in onNextTime leads to
 * addRow, and the end of the rise either starts the clock again or ends the game. isExploding
 * keeps the two chains apart, since a due row waits for it. The grid of pictures and the model's
 * grid must change together.
 */
#include "board/MainPage.h"

#include "app/GameControl.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/GameScoreScript.h"
#include "display/MusicManage.h"
#include "display/ScreenAdaptation.h"
#include "display/SoundManage.h"
#include "display/UFont.h"
#include "effects/Effect_RowBomb.h"
#include "effects/PopScore_style.h"
#include "runtime/DesignFrame.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "windows/OverWins.h"
#include "windows/Pausewins.h"
#include "windows/newRecord.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace glint {

namespace {
constexpr int DX = GameConfig::DIMENSION_X;
constexpr int DY = GameConfig::DIMENSION_Y;
constexpr float EXPLODE_DELAY = 0.1f;
constexpr float ROW_CLOCK_INTERVAL = 0.1f;
constexpr float MOTION_INTERVAL = 0.02f;
// The new-record badge grows in, stays a moment, and shrinks away.
constexpr float RECORD_TWEEN_TIME = 0.6f;
constexpr float RECORD_STAY = 0.2f;
constexpr float RECORD_START_SCALE = 0.1f;

float cellX(int column) {
    return static_cast<float>(GameConfig::BHOLD_OFF_X + GameConfig::BLOCK_SIZE * column);
}
float cellY(int row) {
    return static_cast<float>(GameConfig::BHOLD_OFF_Y + GameConfig::BLOCK_SIZE * row);
}

// How far the time bar rises for the screen, world units. A quarter of the screen's extra height, as the
// preview strip above it rises by half; but an iPhone screen wider than 0.6 shows only some 750 of the
// frame's 800 pixels, which leaves the bar below its bottom edge: there it stands midway between the
// preview's jewels and that edge.
float timeBarLift(const SceneObject& bar) {
    constexpr float PX = DesignFrame::PX;
    const float y = DesignFrame::HEIGHT * 0.5f - bar.localPosition().y / PX; // design px; the page is at y 0
    const float previewBottom = static_cast<float>(GameConfig::NBHOLD_OFF_Y) + GameConfig::BLOCK_SIZE * 0.5f;
    const float screenBottom = DesignFrame::HEIGHT - 2 * ScreenAdaptation::clip_height / PX;
    const float midway = (previewBottom + screenBottom) * 0.5f;
    // The quarter rise stands unless it would leave the bar below midway; then the bar is lifted
    // to midway instead.
    return std::max(ScreenAdaptation::main_off_y * 0.25f, (y - midway) * PX);
}
} // namespace

const MethodTable& MainPage::methods() {
    // The timers and tweens below name their callbacks by these strings, so a renamed entry has to
    // change in both places.
    static const MethodTable table(
        &PageInterface::methods(),
        {
            MethodTable::bind<&MainPage::onNextTime>("onNextTime"),
            MethodTable::bind<&MainPage::onAddTime>("onAddTime"),
            MethodTable::bind<&MainPage::onAddTimeCompleted>("onAddTimeCompleted"),
            MethodTable::bind<&MainPage::onExplodeTime>("onExplodeTime"),
            MethodTable::bind<&MainPage::onFallTime>("onFallTime"),
            MethodTable::bind<&MainPage::onMergeTime>("onMergeTime"),
            MethodTable::bind<&MainPage::DropOneComplete>("DropOneComplete"),
            MethodTable::bind<&MainPage::ShowNewScordWindows>("ShowNewScordWindows"),
            MethodTable::bind<&MainPage::CloseNewScordWindows>("CloseNewScordWindows"),
        });
    return table;
}

MainPage::MainPage() = default;

// ---- the page ------------------------------------------------------------------------------------------

void MainPage::OnPageInit(const ParamsPtr& /*Para*/) {
    PageName = "MainPage";
    if (GameControl* game = Control.get()) {
        Sound = game->Sound;
        Music = game->Music;
    }
    // Sound and Music have to be set by now, as initGame already resumes the music.
    initGame();
}

void MainPage::Dispose() {
    if (MusicManage* music = Music.get())
        music->Pause();
    PageInterface::Dispose();
}

void MainPage::start() {
    const std::pair<ObjectRef, const std::string&> captions[] = {
        {LevelTxt, LevelCaption}, {ScoreTxt, ScoreCaption}, {HighTxt, HighCaption}};
    for (const auto& [anchor, text] : captions) {
        SceneObject* parent = anchor.get();
        if (!UFont_link || !parent || text.empty())
            continue;
        if (UFont* caption = runtime().instantiate(*UFont_link, parent).get<UFont>())
            caption->init(0, text, "GroundLayer", 1);
    }
    Adaptation();
}

void MainPage::Adaptation() {
    if (SceneObject* frame = KuangBG.get())
        MoveLocalBy(*frame, ScreenAdaptation::main_off_y * 0.5f);
    if (SceneObject* track = TimeBg.get())
        MoveLocalBy(*track, timeBarLift(*track));
}

// ---- helpers -------------------------------------------------------------------------------------------

std::int64_t MainPage::nowMs() const {
    // Whole milliseconds of the run time's clock: 1.2345 s gives 1234. Intervals are differences
    // of two such readings.
    return static_cast<std::int64_t>(std::floor(runtime().time() * 1000.0));
}

BoardModel& MainPage::model() {
    // Made on first use. After clearData the next call would make a new, empty board, so code that
    // can run on a page being left has to check first.
    if (!model_)
        model_ = std::make_unique<BoardModel>(runtime().random());
    return *model_;
}

std::vector<Block*> MainPage::jewelsAt(const std::vector<BoardModel::Cell>& cells) const {
    std::vector<Block*> result;
    result.reserve(cells.size());
    for (const BoardModel::Cell& c : cells)
        if (Block* b = cell(c.row, c.column))
            result.push_back(b);
    return result;
}

template <class F> void MainPage::forEachJewel(int rows, F&& f) const {
    // DY rows cover the field and DY + 1 the rising row too. Jewels in the middle of a fall or
    // merge are out of the grid and are not visited.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < DX; ++c)
            if (Block* b = cell(r, c))
                f(*b, r);
}

Block* MainPage::cell(int row, int column) const {
    return publicMethods::Get2AryBlock(blocks, row, column, false, nullptr);
}

void MainPage::setCell(int row, int column, Block* block) {
    publicMethods::Set2AryBlock(blocks, row, column, block, false);
}

void MainPage::playSound(int soundId, float volume) {
    if (SoundManage* sound = Sound.get())
        sound->PlaySound(soundId, volume, 0);
}

Ref<IntervalTimer> MainPage::makeTimer() {
    // Without the template the caller gets an empty reference, so a timer is tested before it is
    // used.
    if (!Timer_link) {
        runtime().log().error("MainPage: no Timer_link, the board cannot run");
        return {};
    }
    SceneObject& o = runtime().instantiate(*Timer_link, &object());
    o.setName("Timer_" + std::to_string(IntervalTimer::ID));
    IntervalTimer* timer = o.get<IntervalTimer>();
    if (timer)
        timer->ClearInterval();
    return timer;
}

// Takes the column before the row, unlike cell and setCell. The jewel is returned without being
// entered in any grid, which is left to the caller.
Block* MainPage::newBlock(int column, int row, int colour, bool isNext) {
    if (!Block_link) {
        runtime().log().error("MainPage: no Block_link, no jewel can be made");
        return nullptr;
    }
    SceneObject* holder = blocksHolder ? &blocksHolder->object() : &object();
    SceneObject& o = runtime().instantiate(*Block_link, holder);
    Block* block = o.get<Block>();
    if (!block) {
        runtime().log().error("MainPage: Block_link makes no Block");
        o.destroy();
        return nullptr;
    }
    block->Game = this;
    block->init(column, row, colour, isNext);
    return block;
}

bool MainPage::leaving() const {
    // nextTimer is made in initGame and dropped in clearData, so without it there is no game to
    // pause or end.
    return !nextTimer;
}

bool MainPage::boardLocked() const {
    return isOver || isExploding || (addTimer && addTimer->isRunning());
}

// ---- the game ------------------------------------------------------------------------------------------

void MainPage::initGame() {
    // The model deals from this list, so it must be filled before the first row is dealt.
    if (GameConfig::BLOCK_COLOURS.empty()) {
        runtime().log().warning("MainPage: GameConfig::init had not run; running it now");
        GameConfig::init();
    }
    if (MusicManage* music = Music.get())
        music->Resume();
    for (GameScoreScript* counter : {LevelNum.get(), ScoreNum.get(), HighNum.get()})
        if (counter)
            counter->init();

    SceneObject& holder = Empty_link ? runtime().instantiate(*Empty_link, &object())
                                     : runtime().create("blocksHolder", &object());
    holder.setName("blocksHolder");
    DisplayObject* holderSprite = holder.get<DisplayObject>();
    if (!holderSprite)
        holderSprite = &holder.add<Sprite>();
    holderSprite->SetFlashPostion(0, 0);
    blocksHolder = holderSprite;

    score(0);
    // Sets the number of colours and the row time that the first deal and the row clock below
    // depend on.
    level(1);
    noOfRowsAdded = 0;
    highscore(GameData::getHighScore(GameData::scoreMode_Index));

    // The timers come before the jewels, because generateNextBlocks starts the row clock on
    // nextTimer.
    nextTimer = makeTimer();
    addTimer = makeTimer();
    explodeTimer = makeTimer();
    fallTimer = makeTimer();
    mergeTimer = makeTimer();

    createBlocks();
    createNextBlocks();
    // Draws the preview a second time and recolours it, so a new game takes two rows of preview
    // draws from the random stream.
    generateNextBlocks();

    GameData::HideAd();
    listen(PauseButton, this, &MainPage::PauseHandle);
    // The player went away while the page slid in.
    if (away)
        PauseHandle();
}

void MainPage::level(int value) {
    _level = value;
    block_num = BoardModel::coloursAt(value);
    timePerRow = BoardModel::rowTimeAt(value);
    if (GameScoreScript* counter = LevelNum.get())
        counter->setNumber(value);
}

void MainPage::score(int value) {
    BeforeScore = _score;
    _score = value;
    countUp(ScoreNum.get(), BeforeScore, value);
    // With a best of 500, a step from 480 to 520 shows the badge and makes 520 the best; a later
    // step to 560 only raises the best again. With a best of 0 the first points count as a record
    // without a badge.
    if (_highscore >= value)
        return;
    if (_highscore == 0)
        newRecord = true;
    else if (!newRecord)
        showNewRecord();
    highscore(value);
}

void MainPage::highscore(int value) {
    BeforeHighScore = _highscore;
    _highscore = value;
    countUp(HighNum.get(), BeforeHighScore, value);
}

void MainPage::countUp(GameScoreScript* counter, int from, int to) {
    // The counter is sent the difference, not the new total: from 120 to 150 it gets 30.
    if (counter)
        counter->TweenToNumber(to - from, Params::make({{"addNum", addNumFor(to - from)}}));
}

void MainPage::showNewRecord() {
    playSound(GameConfig::HighScoreClip, 1);
    newRecord = true;
    if (!record_link)
        return;
    SceneObject& badge = runtime().instantiate(*record_link, &object());
    if (auto* record = badge.get<glint::newRecord>())
        record->init();
    Tween::scaleFrom(badge, Vec3{1, 1, 1} * RECORD_START_SCALE,
                     {.time = RECORD_TWEEN_TIME,
                      .ease = "easeOutBack",
                      .completeTarget = ObjectRef(&object()),
                      .onComplete = "ShowNewScordWindows",
                      .completeParams = ObjectRef(&badge)});
}

void MainPage::ShowNewScordWindows(const Value& para) {
    SceneObject* badge = para.asObject();
    if (!badge)
        return;
    // With the growing before it, the badge is on screen for 0.6 + 0.2 + 0.6 = 1.4 s.
    Tween::scaleTo(*badge, {0, 0, 0},
                   {.time = RECORD_TWEEN_TIME,
                    .delay = RECORD_STAY,
                    .ease = "easeInBack",
                    .completeTarget = ObjectRef(&object()),
                    .onComplete = "CloseNewScordWindows",
                    .completeParams = ObjectRef(badge)});
}

void MainPage::CloseNewScordWindows(const Value& para) {
    if (SceneObject* badge = para.asObject())
        badge->destroy();
}

// ---- tap resolution ------------------------------------------------------------------------------------

void MainPage::blockClicked(Block& block) {
    // The model's grid is already changed when this returns; the rest of the method makes the
    // pictures follow. A tap that is not done has changed nothing, so it leaves the board
    // unlocked.
    const BoardModel::Tap tap = model().tap(block.indexY, block.indexX);
    if (!tap.done) {
        playSound(GameConfig::ErrorClip, 1);
        return;
    }
    if (tap.tapped == GameConfig::Bomb_Color)
        playSound(GameConfig::BombClip, 1);
    else if (BoardModel::isBomb(tap.tapped))
        playSound(GameConfig::rowBombClip, 1);

    // Shown before the clearing loop, which may dispose of the very jewel whose position is read
    // here.
    ShowPopScore(block.object().position(), tap.points);
    score(_score + tap.points);
    // From here until resumeControl a due row is held back.
    isExploding = true;

    if (tap.bombLeft != BoardModel::EMPTY) {
        playSound(GameConfig::BounsClip, 1);
        // This jewel is not in cleared, so it keeps its cell and only changes its picture.
        block.setBomb(tap.bombLeft);
    }
    for (const BoardModel::Cleared& c : tap.cleared) {
        Block* b = cell(c.at.row, c.at.column);
        // The cell is emptied and the effect placed before Dispose, so the grid does not point to
        // a disposed jewel and the position can still be read.
        setCell(c.at.row, c.at.column, nullptr);
        if (b) {
            showCleared(*b, c.code);
            b->Dispose();
        }
    }

    // No press may come in until the falls and merges are over, since a moving jewel keeps its old
    // row and column until it lands.
    forEachJewel(DY, [](Block& b, int) { b.setUnclickable(); });
    playSound(GameConfig::CrushClip, 0.8f);
    if (IntervalTimer* timer = explodeTimer.get())
        timer->StartIntervalOneTime("onExplodeTime", nullptr, ObjectRef(&object()), EXPLODE_DELAY, 0);
}

void MainPage::showCleared(const Block& block, int code) {
    const Vec3 at = block.object().position();
    // A row sweep is placed at x 0 and takes only the bomb's height; a column sweep is placed at y
    // 0 and takes only its x.
    if (code == GameConfig::Bomb_Color)
        ShowBombExplision(at.x, at.y);
    else if (code == GameConfig::RowBomb_Color)
        ShowRowExp(1, 0, at.y);
    else if (code == GameConfig::ColBomb_Color)
        ShowRowExp(2, at.x, 0);
    else
        ShowExplision(code, at.x, at.y);
}

std::vector<Block*> MainPage::getGroup(Block& block) {
    std::vector<Block*> group = jewelsAt(model().group(block.indexY, block.indexX));
    // A bomb, or a jewel the rules do not know, is a group of its own.
    if (group.empty())
        group.push_back(&block);
    return group;
}

void MainPage::forEachGroup(const std::function<void(const std::vector<Block*>&)>& f) const {
    // Read through model_, since model() could create a board and is not const.
    if (!model_)
        return;
    std::vector<Block*> group;
    group.reserve(DX * DY);
    model_->forEachGroup([&](const std::vector<BoardModel::Cell>& cells) {
        group.clear();
        for (const BoardModel::Cell& c : cells)
            group.push_back(cell(c.row, c.column));
        f(group);
    });
}

// Compares the pictures, not the model, so a jewel still on its way is not found as a neighbour.
std::vector<Block*> MainPage::getAdjacentSameColouredBlocks(Block& block) {
    std::vector<Block*> result;
    result.reserve(4);
    const int x = block.indexX;
    const int y = block.indexY;
    auto consider = [&](int row, int column) {
        if (row < 0 || row >= DY || column < 0 || column >= DX)
            return;
        Block* b = cell(row, column);
        if (b && !b->isBouns && b->colour() == block.colour())
            result.push_back(b);
    };
    consider(y - 1, x);
    consider(y + 1, x);
    consider(y, x - 1);
    consider(y, x + 1);
    return result;
}

bool MainPage::getBlockIsInGroup(const Block& block, const std::vector<Block*>& group) const {
    return std::find(group.begin(), group.end(), &block) != group.end();
}

std::vector<Block*> MainPage::getExplodeGroup(Block& block) {
    // The reach is worked out for a plain bomb at this cell whatever stands there, and nothing is
    // cleared.
    return jewelsAt(model().bombReach(block.indexY, block.indexX, GameConfig::Bomb_Color));
}

std::vector<Block*> MainPage::getExplopeRowBomb(Block& block) {
    return jewelsAt(model().bombReach(block.indexY, block.indexX, GameConfig::RowBomb_Color));
}

std::vector<Block*> MainPage::getExplopeColBomb(Block& block) {
    return jewelsAt(model().bombReach(block.indexY, block.indexX, GameConfig::ColBomb_Color));
}

void MainPage::onExplodeTime() {
    if (IntervalTimer* timer = explodeTimer.get())
        timer->ClearInterval();
    checkFall();
}

SceneObject& MainPage::effectAt(const Template& recipe, float xx, float yy) {
    SceneObject& o = runtime().instantiate(recipe, &object());
    o.setPosition({xx, yy, 0});
    o.setLocalRotation({0, 0, 0}); // the page itself is never turned
    return o;
}

void MainPage::explosionAt(const Template& recipe, float xx, float yy) {
    if (auto* renderer = effectAt(recipe, xx, yy).get<PictureRenderer>())
        renderer->sortingLayer = "Effect";
}

void MainPage::ShowExplision(int id, float xx, float yy) {
    if (id >= 0 && id < static_cast<int>(Exp_link.size()) && Exp_link[static_cast<std::size_t>(id)])
        explosionAt(*Exp_link[static_cast<std::size_t>(id)], xx, yy);
}

void MainPage::ShowBombExplision(float xx, float yy) {
    if (BombExplosion)
        explosionAt(*BombExplosion, xx, yy);
}

void MainPage::ShowRowExp(int Type, float xx, float yy) {
    if (!RowBomb_link)
        return;
    SceneObject& o = effectAt(*RowBomb_link, xx, yy);
    if (auto* sweep = o.get<Effect_RowBomb>())
        sweep->init(Type);
}

void MainPage::ShowPopScore(Vec3 pos, int value) {
    if (!PopScore_link)
        return;
    SceneObject& o = runtime().instantiate(*PopScore_link, &object());
    o.setPosition(pos);
    if (auto* label = o.get<PopScore_style>())
        label->init(value);
}

// ---- fall and merge ------------------------------------------------------------------------------------

void MainPage::checkFall() {
    fallingBlocks.clear();
    // The model has taken these jewels off its grid; they leave the picture grid here too and come
    // back to both when they land. indexY keeps the old row until then, as onFallTime measures
    // from it.
    for (const BoardModel::Move& m : model().fall())
        if (Block* b = cell(m.from.row, m.from.column)) {
            b->targetY = m.to.row;
            fallingBlocks.emplace_back(b);
            setCell(m.from.row, m.from.column, nullptr);
        }
    if (fallingBlocks.empty()) {
        checkMerge();
        return;
    }
    // One start time for all the falling jewels keeps them side by side, and the shorter falls
    // land first.
    startFallTime = nowMs();
    if (IntervalTimer* timer = fallTimer.get())
        timer->StartIntervalLoop("onFallTime", nullptr, ObjectRef(&object()), MOTION_INTERVAL, 0);
}

void MainPage::onFallTime() {
    const double t = static_cast<double>(nowMs() - startFallTime) / 1000.0;
    // Distance from rest, half the acceleration times the time squared: at 2000 pixels per second
    // squared, 0.2 s gives 40. It is worked out afresh from the clock, so a late tick causes no
    // lag.
    const double d = 0.5 * GameConfig::BLOCK_FALLACCELERATION * t * t;
    // After an erase the next jewel has moved to index i, so i goes up only for a jewel that
    // stays.
    for (std::size_t i = 0; i < fallingBlocks.size();) {
        Block* b = fallingBlocks[i].get();
        if (!b) {
            fallingBlocks.erase(fallingBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float y = static_cast<float>(cellY(b->indexY) + d);
        const float landing = cellY(b->targetY);
        if (y >= landing) {
            b->y(landing);
            setCell(b->targetY, b->indexX, b);
            // Has to come before indexY changes, since the move names the old row as its start.
            model().land({{b->indexY, b->indexX}, {b->targetY, b->indexX}, b->colour()});
            b->indexY = b->targetY;
            fallingBlocks.erase(fallingBlocks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            b->y(y);
            ++i;
        }
    }
    if (fallingBlocks.empty()) {
        if (IntervalTimer* timer = fallTimer.get())
            timer->ClearInterval();
        // Only with the last jewel down is the bottom row complete, and merge judges the columns
        // by it.
        checkMerge();
    }
}

void MainPage::checkMerge() {
    mergingBlocks.clear();
    for (const BoardModel::Move& m : model().merge())
        if (Block* b = cell(m.from.row, m.from.column)) {
            b->targetX = m.to.column;
            mergingBlocks.emplace_back(b);
            // These cells are emptied before any jewel lands. If columns 2 and 3 move to 3 and 4,
            // emptying a cell at its jewel's landing would wipe out the one that has just arrived
            // from column 2.
            setCell(m.from.row, m.from.column, nullptr);
        }
    if (mergingBlocks.empty()) {
        resumeControl();
        return;
    }
    startMergeTime = nowMs();
    if (IntervalTimer* timer = mergeTimer.get())
        timer->StartIntervalLoop("onMergeTime", nullptr, ObjectRef(&object()), MOTION_INTERVAL, 0);
}

void MainPage::onMergeTime() {
    // Even speed: at 500 pixels per second, 100 ms gives a shift of 50.
    const float m = static_cast<float>(GameConfig::BLOCK_MERGESPEED * (nowMs() - startMergeTime)) / 1000.0f;
    for (std::size_t i = 0; i < mergingBlocks.size();) {
        Block* b = mergingBlocks[i].get();
        if (!b) {
            mergingBlocks.erase(mergingBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float x0 = cellX(b->indexX);
        const float x1 = cellX(b->targetX);
        const bool right = b->indexX < b->targetX;
        const float x = right ? x0 + m : x0 - m;
        // The landing test turns round with the direction, as a jewel going left comes from a
        // higher x.
        if (right ? x >= x1 : x <= x1) {
            b->x(x1);
            setCell(b->indexY, b->targetX, b);
            model().land({{b->indexY, b->indexX}, {b->indexY, b->targetX}, b->colour()});
            b->indexX = b->targetX;
            mergingBlocks.erase(mergingBlocks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            b->x(x);
            ++i;
        }
    }
    if (mergingBlocks.empty()) {
        if (IntervalTimer* timer = mergeTimer.get())
            timer->ClearInterval();
        resumeControl();
    }
}

void MainPage::resumeControl() {
    // A row that fell due meanwhile starts at the next tick of the row clock.
    isExploding = false;
    forEachJewel(DY, [](Block& b, int) { b.setClickable(); });
}

// ---- row feed ------------------------------------------------------------------------------------------

void MainPage::createBlocks() {
    model().deal(block_num);
    blocks.assign(DY + 1, std::vector<Ref<Block>>(DX));
    for (int row = 0; row < DY; ++row)
        for (int c = 0; c < DX; ++c)
            if (const int code = model_->at(row, c); code != BoardModel::EMPTY)
                setCell(row, c, newBlock(c, row, code, false));
}

void MainPage::createNextBlocks() {
    nextBlocks.clear();
    model().dealNext(block_num);
    // The row given is 0 but plays no part in the place, since preview jewels stand at a height of
    // their own.
    for (int c = 0; c < DX; ++c)
        nextBlocks.emplace_back(newBlock(c, 0, model_->next()[static_cast<std::size_t>(c)], true));
}

void MainPage::generateNextBlocks() {
    model().dealNext(block_num);
    // The preview jewels are used again for each new row: hidden when their row enters, then shown
    // here in new colours.
    for (std::size_t c = 0; c < nextBlocks.size() && c < model_->next().size(); ++c)
        if (Block* b = nextBlocks[c].get()) {
            b->visible(true);
            b->setColour(model_->next()[c]);
        }
    lastRowTime = nowMs();
    if (IntervalTimer* timer = nextTimer.get())
        timer->StartIntervalLoop("onNextTime", nullptr, ObjectRef(&object()), ROW_CLOCK_INTERVAL, 0);
}

void MainPage::onNextTime() {
    // At a row time of 8000 ms, 2000 ms after the last row p is 0.25, and it stays at 1 once the
    // time is up.
    const float p =
        std::min(1.0f, static_cast<float>(nowMs() - lastRowTime) / static_cast<float>(timePerRow));
    if (SceneObject* bar = timeBar.get())
        bar->setLocalScale({p, 1, 1});
    // A row that falls due while a tap is resolved waits, with the bar full, until control has returned.
    if (p < 1 || isExploding)
        return;
    for (const Ref<Block>& ref : nextBlocks)
        if (Block* b = ref.get())
            b->visible(false);
    // The clock stands still during the rise; generateNextBlocks starts it again afterwards.
    if (IntervalTimer* timer = nextTimer.get())
        timer->ClearInterval();
    addRow();
}

void MainPage::addRow() {
    model().addRow();
    // The new jewels copy the colours the preview showed and start one row below the field.
    for (int c = 0; c < DX; ++c)
        setCell(DY, c, newBlock(c, DY, model_->at(DY, c), false));
    // A tap during the rise would work on rows that are about to change their numbers.
    forEachJewel(DY + 1, [](Block& b, int) { b.setUnclickable(); });
    ++noOfRowsAdded;
    // The rising row was dealt at the old level; a new number of colours first shows in the next
    // preview. With LEVEL_ROWS at 10, the tenth row brings level 2.
    if (noOfRowsAdded % GameConfig::LEVEL_ROWS == 0)
        level(_level + 1);
    playSound(GameConfig::AddRowClip, 1);
    if (IntervalTimer* timer = addTimer.get())
        timer->StartIntervalLoopInTimer("onAddTime", nullptr, ObjectRef(&object()), "onAddTimeCompleted",
                                        nullptr, static_cast<float>(GameConfig::BLOCK_ADDROWTIME) / 1000.0f,
                                        0);
}

void MainPage::onAddTime(const ParamsPtr& Para) {
    const float f = Para ? Para->getFloat("Percent") : 0;
    const float lift = f * static_cast<float>(GameConfig::BLOCK_SIZE);
    // Each height is set from the row's resting place, not from the last height, so the steps do
    // not add up errors: at a Percent of 0.25 and a cell of 40 the jewels stand 10 higher.
    forEachJewel(DY + 1, [lift](Block& b, int row) { b.y(cellY(row) - lift); });
}

void MainPage::onAddTimeCompleted() {
    if (IntervalTimer* timer = addTimer.get())
        timer->ClearInterval();
    forEachJewel(DY + 1, [](Block& b, int row) { b.y(cellY(row - 1)); });
    // When the game ends both grids stay unshifted, so the indices still match the cells as the
    // jewels drop, and droppedOut relies on that.
    if (model().rise()) {
        gameOver();
        return;
    }
    // Top row first, so each row is read before it is written over.
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c) {
            Block* b = cell(r + 1, c);
            setCell(r, c, b);
            if (b) {
                b->indexX = c;
                b->indexY = r;
                b->setClickable();
            }
        }
    // Otherwise the risen jewels would stand in two rows and be visited twice.
    for (int c = 0; c < DX; ++c)
        setCell(DY, c, nullptr);
    generateNextBlocks();
}

void MainPage::gameOver() {
    isOver = true;
    forEachJewel(DY + 1, [this](Block& b, int) {
        // One is counted for each jewel dropped and taken off again when it leaves the screen, so
        // the window waits for the last one.
        ++dropNums;
        b.Drop();
    });
    playSound(GameConfig::GameOverClip, 1);
}

void MainPage::droppedOut(Block& block) {
    // A page being left has let its grid go (clearData) while its last jewels still fall: they only count.
    if (!blocks.empty() && BoardModel::inside(block.indexY, block.indexX) &&
        cell(block.indexY, block.indexX) == &block)
        model().set(block.indexY, block.indexX, BoardModel::EMPTY);
    DropOneComplete();
}

void MainPage::DropOneComplete() {
    --dropNums;
    if (dropNums <= 0)
        showGameOverWins();
}

void MainPage::showGameOverWins() {
    // A page being left has no game to end: the window would open, and the banner show, on the menu.
    if (overWinsShown || OverWins_Obj || leaving())
        return;
    overWinsShown = true;
    if (OverWins_link) {
        if (auto* window = runtime().instantiate(*OverWins_link, &object()).get<OverWins>()) {
            OverWins_Obj = window;
            window->Game = this;
            window->init(_score);
        }
    }
    GameData::ShowAd();
    if (_level >= 3) {
        offerPopup();
        GameData::ShowInterstitial();
    }
}

void MainPage::offerPopup() {
    if (drawTenth() >= 5)
        showTuijianApp(false);
    else
        ShowPopUpRate(false);
}

// ---- pause and leaving ---------------------------------------------------------------------------------

void MainPage::PauseHandle() {
    // Not before the game has started, nor once it is over: the drop runs to the game-over window, which
    // would open under the pause window. Nor on a page being left.
    if (pauseBool || isOver || leaving())
        return;
    playSound(GameConfig::BubbleClip, 0.3f);
    // Kept for ResumeHandle, which moves the row clock on by the length of the pause.
    PauseTimes = nowMs();
    pauseBool = true;
    // The row feed holds in whatever phase it is: a rising row stops where it stands, since the end of its
    // rise would start the row clock again and could end the game behind the window.
    nextTimer->PauseTimer();
    // The explode, fall and merge timers are not paused here, so a tap already under way settles
    // behind the window.
    if (IntervalTimer* timer = addTimer.get())
        timer->PauseTimer();
    Hide();
    ShowPausedWins();
    if (_level >= 2)
        offerPopup();
    if (drawTenth() >= 5)
        GameData::ShowInterstitial();
}

void MainPage::ShowPausedWins() {
    if (Pausewins_link) {
        if (auto* window = runtime().instantiate(*Pausewins_link, &object()).get<Pausewins>()) {
            PauseWins_Obj = window;
            window->Game = this;
            window->init();
        }
    }
    GameData::ShowAd();
}

void MainPage::ResumeHandle() {
    // RESUME was pressed, but the player went away while the window was on its way out: the game stays
    // paused, with a window to come back to.
    if (away) {
        // pauseBool and PauseTimes stay as they are, so the time away counts as part of the same
        // pause.
        if (Pausewins* window = PauseWins_Obj.get())
            window->Dispose();
        ShowPausedWins();
        return;
    }
    // Paused at 10000 with the last row at 7000 and resumed at 25000, it becomes 22000, so 3000 ms
    // of the row time are used up as before.
    lastRowTime += nowMs() - PauseTimes;
    GameData::HideAd();
    for (IntervalTimer* timer : {nextTimer.get(), addTimer.get()})
        if (timer)
            timer->ResumeTimer();
    if (Pausewins* window = PauseWins_Obj.get())
        window->Dispose();
    PauseWins_Obj.reset();
    Show();
    pauseBool = false;
}

void MainPage::MenuHandle() {
    leave(false);
}

void MainPage::NewGameHandle() {
    leave(true);
}

void MainPage::leave(bool newGame) {
    if (OverWins* window = OverWins_Obj.get())
        window->Dispose();
    OverWins_Obj.reset();
    if (Pausewins* window = PauseWins_Obj.get())
        window->Dispose();
    PauseWins_Obj.reset();
    // Comes before the change of page, so that leaving() already holds and jewels still dropping
    // open no game-over window.
    clearData();
    GameControl* control = Control.get();
    if (!control)
        return;
    if (newGame)
        control->GoToPage(GameControl::MAIN_INDEX, nullptr);
    else
        control->BackChangePage("menu", nullptr);
}

void MainPage::Hide() {
    showJewels(false);
}

void MainPage::Show() {
    showJewels(true);
}

void MainPage::showJewels(bool shown) {
    forEachJewel(DY + 1, [shown](Block& b, int) { b.visible(shown); });
    // Jewels on their way down or sideways are out of the grid until they land; hidden too, they cannot
    // be seen, nor pressed once they have landed, while the game is paused.
    for (const auto* moving : {&fallingBlocks, &mergingBlocks})
        for (const Ref<Block>& ref : *moving)
            if (Block* b = ref.get())
                b->visible(shown);
}

void MainPage::clearData() {
    model_.reset();
    blocks.clear();
    nextBlocks.clear();
    fallingBlocks.clear();
    mergingBlocks.clear();
    // Disposed of along with the page's state, so that no callback runs on the emptied grids;
    // nextTimer going empty is also what leaving() looks at.
    for (Ref<IntervalTimer>* timer : {&nextTimer, &addTimer, &explodeTimer, &fallTimer, &mergeTimer}) {
        if (IntervalTimer* t = timer->get())
            t->Dispose();
        timer->reset();
    }
}

void MainPage::SaveHighScore() {
    // Compared with the stored best, not _highscore, which score() has raised along with the
    // score.
    if (_score > GameData::getHighScore(GameData::scoreMode_Index))
        GameData::saveHighSore(GameData::scoreMode_Index, _score, true);
}

void MainPage::onApplicationPause(bool paused) {
    // Noted even when PauseHandle turns the call down; initGame and ResumeHandle look at it later.
    // Coming back does not resume the game by itself.
    away = paused;
    if (paused)
        PauseHandle();
}

void MainPage::onApplicationQuit() {
    // Saved first, so that a new best is in place before the data goes out.
    SaveHighScore();
    if (GameControl::scoresToSend())
        GameData::SaveDataToServer();
}

} // namespace glint
