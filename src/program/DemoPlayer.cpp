#include "program/DemoPlayer.h"

#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"

#include <array>

namespace glint {

namespace {
constexpr int DX = GameConfig::DIMENSION_X;
constexpr int DY = GameConfig::DIMENSION_Y;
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
        rt_.pointerUp(heldX_, heldY_);
        held_ = false;
        return;
    }
    MainPage* p = page();
    if (!p || p->boardLocked() || p->pauseBool || p->blocks.empty())
        return;
    const float now = rt_.time();
    if (nextTap_ < 0)
        nextTap_ = now + rt_.random().rangeFloat(MIN_GAP, MAX_GAP);
    if (now < nextTap_)
        return;
    nextTap_ = now + rt_.random().rangeFloat(MIN_GAP, MAX_GAP);
    int row = 0;
    int column = 0;
    if (chooseTarget(*p, row, column))
        pressAt(*p, row, column);
}

bool DemoPlayer::chooseTarget(MainPage& p, int& row, int& column) {
    std::array<std::array<int, DX>, DY> codes{};
    int bombs = 0;
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c) {
            const Block* b = publicMethods::Get2AryBlock(p.blocks, r, c, false, nullptr);
            codes[r][c] = !b ? -1 : b->isBouns ? -2 : b->colour();
            bombs += b && b->isBouns;
        }

    // The largest group, by flood fill over the colour codes.
    std::array<std::array<bool, DX>, DY> seen{};
    std::array<std::pair<int, int>, DX * DY> stack{};
    int best = 0;
    for (int r = 0; r < DY; ++r)
        for (int c = 0; c < DX; ++c) {
            if (seen[r][c] || codes[r][c] < 0)
                continue;
            const int colour = codes[r][c];
            int size = 0;
            int top = 0;
            stack[top++] = {r, c};
            seen[r][c] = true;
            while (top > 0) {
                const auto [y, x] = stack[--top];
                ++size;
                const std::pair<int, int> around[] = {{y - 1, x}, {y + 1, x}, {y, x - 1}, {y, x + 1}};
                for (const auto& [ny, nx] : around)
                    if (ny >= 0 && ny < DY && nx >= 0 && nx < DX && !seen[ny][nx] &&
                        codes[ny][nx] == colour) {
                        seen[ny][nx] = true;
                        stack[top++] = {ny, nx};
                    }
            }
            if (size > best) {
                best = size;
                row = r;
                column = c;
            }
        }

    const bool groupWorthIt = best >= GameConfig::BLOCK_MINGROUPSIZE;
    if (bombs > 0 && (!groupWorthIt || rt_.random().range(0, BOMB_ODDS) == 0)) {
        int pick = rt_.random().range(0, bombs);
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c)
                if (codes[r][c] == -2 && pick-- == 0) {
                    row = r;
                    column = c;
                    return true;
                }
    }
    return groupWorthIt;
}

void DemoPlayer::pressAt(MainPage& p, int row, int column) {
    const Camera* camera = rt_.mainCamera();
    const Block* b = publicMethods::Get2AryBlock(p.blocks, row, column, false, nullptr);
    if (!camera || !b)
        return;
    const Vec3 screen = camera->worldToScreen(b->object().position());
    rt_.pointerDown(screen.x, screen.y);
    held_ = true;
    heldX_ = screen.x;
    heldY_ = screen.y;
    ++taps_;
}

} // namespace glint
