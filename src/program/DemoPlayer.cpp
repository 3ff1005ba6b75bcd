/*
 * Plays by pressing and releasing the pointer on alternate calls of step. A call first ends a
 * press still held, then finds the page, and only when the board is open and the gap has passed
 * does it pick a cell and press there. Choosing the cell reads the board model, while the place to
 * press comes from the block object.
 */
#include "program/DemoPlayer.h"

#include "board/Block.h"
#include "board/BoardModel.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"

#include <vector>

namespace glint {

namespace {
constexpr float MIN_GAP = 0.4f;
constexpr float MAX_GAP = 0.8f;
// One tap in this many goes to a bomb when there is one, whatever the groups.
constexpr int BOMB_ODDS = 4;
} // namespace

DemoPlayer::DemoPlayer(Runtime& rt) : rt_(rt) {}

MainPage* DemoPlayer::page() {
    if (!page_)
        if (SceneObject* o = rt_.find("MainPage"))
            page_ = o->get<MainPage>();
    return page_.get();
}

void DemoPlayer::step() {
    // A press lasts one frame.
    if (held_) {
        // Released before the page is looked at, so a press that changed the page still ends.
        rt_.pointerUp(heldX_, heldY_);
        held_ = false;
        return;
    }
    MainPage* p = page();
    if (!p) {
        // Another page: its play button leads to the game.
        if (SceneObject* play = rt_.find("PlayButton", true); play && due())
            pressAt(play->position());
        return;
    }
    // due() has to stay last: it moves nextTap_ on when it succeeds, so a locked board would
    // otherwise use up taps.
    if (p->boardLocked() || p->pauseBool || p->blocks.empty() || !p->board() || !due())
        return;
    int row = 0;
    int column = 0;
    if (!chooseTarget(*p->board(), row, column))
        return;
    if (const Block* b = publicMethods::Get2AryBlock(p->blocks, row, column, false, nullptr)) {
        pressAt(b->object().position());
        ++taps_;
    }
}

bool DemoPlayer::due() {
    const double now = rt_.time();
    Random& random = rt_.visualRandom();
    // A negative time means no gap has been drawn yet, so the first call only starts the clock.
    if (nextTap_ < 0)
        nextTap_ = now + random.rangeFloat(MIN_GAP, MAX_GAP);
    if (now < nextTap_)
        return false;
    nextTap_ = now + random.rangeFloat(MIN_GAP, MAX_GAP);
    return true;
}

bool DemoPlayer::chooseTarget(const BoardModel& board, int& row, int& column) {
    std::size_t best = 0;
    board.forEachGroup([&](const std::vector<BoardModel::Cell>& group) {
        // Strictly greater, so the first of equal groups wins.
        if (group.size() > best) {
            best = group.size();
            row = group.front().row;
            column = group.front().column;
        }
    });
    std::vector<BoardModel::Cell> bombs;
    for (int r = 0; r < BoardModel::FIELD_ROWS; ++r)
        for (int c = 0; c < BoardModel::COLUMNS; ++c)
            if (BoardModel::isBomb(board.at(r, c)))
                bombs.push_back({r, c});

    Random& random = rt_.visualRandom();
    const bool groupWorthIt = best >= static_cast<std::size_t>(GameConfig::BLOCK_MINGROUPSIZE);
    // With no group large enough, a bomb is taken without drawing the odds.
    if (!bombs.empty() && (!groupWorthIt || random.range(0, BOMB_ODDS) == 0)) {
        const BoardModel::Cell bomb =
            bombs[static_cast<std::size_t>(random.range(0, static_cast<int>(bombs.size())))];
        row = bomb.row;
        column = bomb.column;
        return true;
    }
    return groupWorthIt;
}

void DemoPlayer::pressAt(Vec3 world) {
    const Camera* camera = rt_.mainCamera();
    if (!camera)
        return;
    const Vec3 screen = camera->worldToScreen(world);
    rt_.pointerDown(screen.x, screen.y);
    held_ = true;
    heldX_ = screen.x;
    heldY_ = screen.y;
}

} // namespace glint
