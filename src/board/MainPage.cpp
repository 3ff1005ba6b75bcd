#include "board/MainPage.h"

#include "data/GameConfig.h"
#include "display/MusicManage.h"
#include "display/SoundManage.h"
#include "effects/Effect_RowBomb.h"
#include "effects/PopScore_style.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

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

float cellX(int column) {
    return static_cast<float>(GameConfig::BHOLD_OFF_X + GameConfig::BLOCK_SIZE * column);
}
float cellY(int row) {
    return static_cast<float>(GameConfig::BHOLD_OFF_Y + GameConfig::BLOCK_SIZE * row);
}
} // namespace

const MethodTable& MainPage::methods() {
    static const MethodTable table(nullptr,
                                   {
                                       MethodTable::bind<&MainPage::onNextTime>("onNextTime"),
                                       MethodTable::bind<&MainPage::onAddTime>("onAddTime"),
                                       MethodTable::bind<&MainPage::onAddTimeCompleted>("onAddTimeCompleted"),
                                       MethodTable::bind<&MainPage::onExplodeTime>("onExplodeTime"),
                                       MethodTable::bind<&MainPage::onFallTime>("onFallTime"),
                                       MethodTable::bind<&MainPage::onMergeTime>("onMergeTime"),
                                       MethodTable::bind<&MainPage::DropOneComplete>("DropOneComplete"),
                                   });
    return table;
}

MainPage::MainPage() = default;

// ---- helpers -------------------------------------------------------------------------------------------

int MainPage::nowMs() const {
    return static_cast<int>(std::floor(static_cast<double>(runtime().time()) * 1000.0));
}

int MainPage::randomColour() const {
    return GameConfig::BLOCK_COLOURS[static_cast<std::size_t>(publicMethods::getRandom(0, block_num))];
}

template <class F> void MainPage::forEachJewel(int rows, F&& f) const {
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

bool MainPage::boardLocked() const {
    return isOver || isExploding || (addTimer && addTimer->isRunning());
}

// ---- the game ------------------------------------------------------------------------------------------

void MainPage::initGame() {
    if (GameConfig::BLOCK_COLOURS.empty()) {
        runtime().log().warning("MainPage: GameConfig::init had not run; running it now");
        GameConfig::init();
    }
    if (MusicManage* music = Music.get())
        music->Resume();

    SceneObject& holder = Empty_link ? runtime().instantiate(*Empty_link, &object())
                                     : runtime().create("blocksHolder", &object());
    holder.setName("blocksHolder");
    DisplayObject* holderSprite = holder.get<DisplayObject>();
    if (!holderSprite)
        holderSprite = &holder.add<Sprite>();
    holderSprite->SetFlashPostion(0, 0);
    blocksHolder = holderSprite;

    score(0);
    level(1);
    noOfRowsAdded = 0;
    // The stored best score arrives with the saved data; until then a game starts from none.
    highscore(0);

    nextTimer = makeTimer();
    addTimer = makeTimer();
    explodeTimer = makeTimer();
    fallTimer = makeTimer();
    mergeTimer = makeTimer();

    createBlocks();
    createNextBlocks();
    generateNextBlocks();
}

void MainPage::level(int value) {
    _level = value;
    block_num = value < 8 ? 3 : value < 50 ? 4 : 5;
    timePerRow =
        std::max(GameConfig::LEVEL_MINTIMEPERROW,
                 GameConfig::LEVEL_INITIALTIMEPERROW - (value - 1) * GameConfig::LEVEL_TIMEPERROWDECREASE);
}

void MainPage::score(int value) {
    BeforeScore = _score;
    _score = value;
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
}

void MainPage::showNewRecord() {
    playSound(GameConfig::HighScoreClip, 1);
    newRecord = true;
}

// ---- tap resolution ------------------------------------------------------------------------------------

void MainPage::blockClicked(Block& block) {
    std::vector<Block*> list;
    int gain = 0;
    const bool bombTap = block.isBouns;
    if (bombTap) {
        if (block.colour() == GameConfig::Bomb_Color) {
            list = getExplodeGroup(block);
            playSound(GameConfig::BombClip, 1);
        } else if (block.colour() == GameConfig::RowBomb_Color) {
            list = getExplopeRowBomb(block);
            playSound(GameConfig::rowBombClip, 1);
        } else {
            list = getExplopeColBomb(block);
            playSound(GameConfig::rowBombClip, 1);
        }
        gain = GameConfig::SCORE_BOMB;
    } else {
        list = getGroup(block);
        if (static_cast<int>(list.size()) < GameConfig::BLOCK_MINGROUPSIZE) {
            playSound(GameConfig::ErrorClip, 1);
            return;
        }
        gain = GameConfig::SCORE_GROUP +
               GameConfig::SCORE_EXTRA * (static_cast<int>(list.size()) - GameConfig::BLOCK_MINGROUPSIZE);
    }

    ShowPopScore(block.object().position(), gain);
    score(_score + gain);
    isExploding = true;

    const int n = static_cast<int>(list.size());
    for (Block* b : list) {
        int bombCode = -1;
        if (!bombTap && b == &block) {
            if (n >= GameConfig::BLOCK_BOMBGROUPSIZE) {
                bombCode = GameConfig::Bomb_Color;
            } else if (n >= GameConfig::BLOCK_BOMBRCGROUPSIZE ||
                       (n >= GameConfig::BLOCK_BOMBMINSIZE && publicMethods::getRandom(0, 10) >= 7)) {
                bombCode = publicMethods::getRandom(0, 10) <= 5 ? GameConfig::RowBomb_Color
                                                                : GameConfig::ColBomb_Color;
            }
        }
        if (bombCode < 0) {
            setCell(b->indexY, b->indexX, nullptr);
            b->Dispose();
        } else {
            playSound(GameConfig::BounsClip, 1);
            b->setBomb(bombCode);
        }
    }

    forEachJewel(DY, [](Block& b, int) { b.setUnclickable(); });
    playSound(GameConfig::CrushClip, 0.8f);
    if (IntervalTimer* timer = explodeTimer.get())
        timer->StartIntervalOneTime("onExplodeTime", nullptr, ObjectRef(&object()), EXPLODE_DELAY, 0);
}

std::vector<Block*> MainPage::getGroup(Block& block) {
    // Breadth first, the result being its own queue, visiting neighbours up, down, left, right as
    // getAdjacentSameColouredBlocks does. The field's colour codes are read once and membership is kept on
    // a grid of marks: searching the list for every neighbour would make a full board quadratic.
    std::array<std::array<Block*, DX>, DY> jewels{};
    std::array<std::array<int, DX>, DY> codes{};
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c) {
            Block* b = cell(r, c);
            jewels[r][c] = b;
            codes[r][c] = b && !b->isBouns ? b->colour() : -1;
        }
    std::array<std::array<bool, DX>, DY> seen{};
    std::vector<Block*> group{&block};
    group.reserve(DX * DY);
    std::vector<std::pair<int, int>> cells{{block.indexY, block.indexX}};
    cells.reserve(DX * DY);
    if (block.indexY >= 0 && block.indexY < DY && block.indexX >= 0 && block.indexX < DX)
        seen[block.indexY][block.indexX] = true;
    const int colour = block.colour();
    auto visit = [&](int row, int column) {
        if (row < 0 || row >= DY || column < 0 || column >= DX || seen[row][column] ||
            codes[row][column] != colour)
            return;
        seen[row][column] = true;
        group.push_back(jewels[row][column]);
        cells.emplace_back(row, column);
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [y, x] = cells[i];
        visit(y - 1, x);
        visit(y + 1, x);
        visit(y, x - 1);
        visit(y, x + 1);
    }
    return group;
}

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
    std::vector<Block*> result;
    const int radius = GameConfig::BLOCK_BOMBEXPLODERADIUS;
    for (int r = std::max(0, block.indexY - radius); r <= std::min(DY - 1, block.indexY + radius); ++r)
        for (int c = std::max(0, block.indexX - radius); c <= std::min(DX - 1, block.indexX + radius); ++c)
            if (std::abs(r - block.indexY) + std::abs(c - block.indexX) <= radius)
                if (Block* b = cell(r, c))
                    result.push_back(b);
    return result;
}

std::vector<Block*> MainPage::getExplopeRowBomb(Block& block) {
    std::vector<Block*> result;
    for (int c = 0; c < DX; ++c)
        if (Block* b = cell(block.indexY, c))
            result.push_back(b);
    return result;
}

std::vector<Block*> MainPage::getExplopeColBomb(Block& block) {
    std::vector<Block*> result;
    for (int r = 0; r < DY; ++r)
        if (Block* b = cell(r, block.indexX))
            result.push_back(b);
    return result;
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
    for (int c = 0; c < DX; ++c) {
        int holes = 0;
        for (int r = DY - 1; r >= 0; --r) {
            Block* b = cell(r, c);
            if (!b) {
                ++holes;
            } else if (holes > 0) {
                b->targetY = r + holes;
                fallingBlocks.emplace_back(b);
                setCell(r, c, nullptr);
            }
        }
    }
    if (fallingBlocks.empty()) {
        checkMerge();
        return;
    }
    startFallTime = nowMs();
    if (IntervalTimer* timer = fallTimer.get())
        timer->StartIntervalLoop("onFallTime", nullptr, ObjectRef(&object()), MOTION_INTERVAL, 0);
}

void MainPage::onFallTime() {
    const double t = static_cast<double>(nowMs() - startFallTime) / 1000.0;
    const double d = 0.5 * GameConfig::BLOCK_FALLACCELERATION * t * t;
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
        checkMerge();
    }
}

void MainPage::checkMerge() {
    const int bottom = DY - 1;
    int first = DX;
    int last = -1;
    for (int c = 0; c < DX; ++c)
        if (cell(bottom, c)) {
            first = std::min(first, c);
            last = c;
        }
    if (first > last) {
        resumeControl();
        return;
    }
    int empties = 0;
    for (int c = first; c <= last; ++c)
        empties += cell(bottom, c) ? 0 : 1;
    if (empties == 0) {
        resumeControl();
        return;
    }
    // The closed-up block stands as near the centre as it can without leaving the span first..last.
    const int centred = (DX + empties + first - last - 1) / 2;
    const int dest = std::clamp(centred, first, first + empties);

    mergingBlocks.clear();
    int emptySoFar = 0;
    for (int c = 0; c < DX; ++c) {
        if (!cell(bottom, c)) {
            ++emptySoFar;
            continue;
        }
        const int shift = dest - emptySoFar;
        if (shift == 0)
            continue;
        for (int r = 0; r < DY; ++r)
            if (Block* b = cell(r, c)) {
                b->targetX = c + shift;
                mergingBlocks.emplace_back(b);
                setCell(r, c, nullptr);
            }
    }
    startMergeTime = nowMs();
    if (IntervalTimer* timer = mergeTimer.get())
        timer->StartIntervalLoop("onMergeTime", nullptr, ObjectRef(&object()), MOTION_INTERVAL, 0);
}

void MainPage::onMergeTime() {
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
        if (right ? x >= x1 : x <= x1) {
            b->x(x1);
            setCell(b->indexY, b->targetX, b);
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
    isExploding = false;
    forEachJewel(DY, [](Block& b, int) { b.setClickable(); });
}

// ---- row feed ------------------------------------------------------------------------------------------

void MainPage::createBlocks() {
    GameConfig::BLOCK_COLOURS = publicMethods::RandomArray(GameConfig::BLOCK_COLOURS);
    blocks.assign(DY + 1, std::vector<Ref<Block>>(DX));
    for (int i = 0; i < GameConfig::BLOCK_INITIALROWS; ++i)
        for (int c = 0; c < DX; ++c) {
            const int row = i + DY - GameConfig::BLOCK_INITIALROWS;
            setCell(row, c, newBlock(c, row, randomColour(), false));
        }
}

void MainPage::createNextBlocks() {
    nextBlocks.clear();
    for (int c = 0; c < DX; ++c)
        nextBlocks.emplace_back(newBlock(c, 0, randomColour(), true));
}

void MainPage::generateNextBlocks() {
    for (const Ref<Block>& ref : nextBlocks)
        if (Block* b = ref.get()) {
            b->visible(true);
            b->setColour(randomColour());
        }
    lastRowTime = nowMs();
    if (IntervalTimer* timer = nextTimer.get())
        timer->StartIntervalLoop("onNextTime", nullptr, ObjectRef(&object()), ROW_CLOCK_INTERVAL, 0);
}

void MainPage::onNextTime() {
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
    if (IntervalTimer* timer = nextTimer.get())
        timer->ClearInterval();
    addRow();
}

void MainPage::addRow() {
    for (int c = 0; c < DX; ++c) {
        Block* preview =
            c < static_cast<int>(nextBlocks.size()) ? nextBlocks[static_cast<std::size_t>(c)].get() : nullptr;
        setCell(DY, c, newBlock(c, DY, preview ? preview->colour() : randomColour(), false));
    }
    forEachJewel(DY + 1, [](Block& b, int) { b.setUnclickable(); });
    ++noOfRowsAdded;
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
    forEachJewel(DY + 1, [lift](Block& b, int row) { b.y(cellY(row) - lift); });
}

void MainPage::onAddTimeCompleted() {
    if (IntervalTimer* timer = addTimer.get())
        timer->ClearInterval();
    forEachJewel(DY + 1, [](Block& b, int row) { b.y(cellY(row - 1)); });
    for (int c = 0; c < DX; ++c)
        if (cell(0, c)) {
            gameOver();
            return;
        }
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
    for (int c = 0; c < DX; ++c)
        setCell(DY, c, nullptr);
    generateNextBlocks();
}

void MainPage::gameOver() {
    isOver = true;
    forEachJewel(DY + 1, [this](Block& b, int) {
        ++dropNums;
        b.Drop();
    });
    playSound(GameConfig::GameOverClip, 1);
}

void MainPage::DropOneComplete() {
    --dropNums;
    if (dropNums <= 0)
        showGameOverWins();
}

void MainPage::showGameOverWins() {
    if (overWinsShown)
        return;
    overWinsShown = true;
    // The game-over window takes over from here once it exists.
    runtime().log().info("MainPage: game over, score " + std::to_string(_score) + ", level " +
                         std::to_string(_level));
}

} // namespace glint
