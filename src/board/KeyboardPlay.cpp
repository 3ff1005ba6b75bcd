#include "board/KeyboardPlay.h"

#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/CoordinateSystem.h"
#include "runtime/Camera.h"
#include "runtime/DesignFrame.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "windows/LeaderboardWins.h"
#include "windows/OverWins.h"
#include "windows/Pausewins.h"

#include <algorithm>

namespace glint {

namespace {
constexpr float PX = DesignFrame::PX;
} // namespace

MainPage* KeyboardPlay::page() const {
    return object().get<MainPage>();
}

void KeyboardPlay::start() {
    lastPointer_ = runtime().pointerPosition();
    hide();
}

bool KeyboardPlay::shown() const {
    const SceneObject* cursor = Cursor.get();
    return cursor && cursor->activeSelf();
}

void KeyboardPlay::hide() {
    if (SceneObject* cursor = Cursor.get())
        cursor->setActive(false);
}

void KeyboardPlay::place() {
    SceneObject* cursor = Cursor.get();
    if (!cursor)
        return;
    const float x = static_cast<float>(GameConfig::BHOLD_OFF_X + GameConfig::BLOCK_SIZE * column);
    const float y = static_cast<float>(GameConfig::BHOLD_OFF_Y + GameConfig::BLOCK_SIZE * row);
    cursor->setPosition(
        {CoordinateSystem::FlashXToSceneX(x) * PX, CoordinateSystem::FlashYToSceneY(y) * PX, 0});
    cursor->setActive(true);
}

void KeyboardPlay::move(int columns, int rows) {
    if (shown()) {
        column = std::clamp(column + columns, 0, GameConfig::DIMENSION_X - 1);
        row = std::clamp(row + rows, 0, GameConfig::DIMENSION_Y - 1);
    }
    place();
}

void KeyboardPlay::tap() {
    SceneObject* cursor = Cursor.get();
    Camera* camera = runtime().mainCamera();
    if (!shown() || !camera)
        return;
    const Vec3 at = camera->worldToScreen(cursor->position());
    TouchArea* area = runtime().hitTest(at.x, at.y);
    if (!area)
        return;
    // What a press and a release on the spot would deliver (by index: a handler may add components).
    const SceneObject& target = area->object();
    for (std::size_t i = 0; i < target.components().size(); ++i)
        target.components()[i]->onTouchBegan();
    for (std::size_t i = 0; i < target.components().size(); ++i)
        target.components()[i]->onTouchEnded();
}

void KeyboardPlay::update() {
    MainPage* game = page();
    Runtime& rt = runtime();
    const Vec2 pointer = rt.pointerPosition();
    if (rt.pointerHeld() || !(pointer == lastPointer_))
        hide();
    lastPointer_ = pointer;
    if (!game || !game->nextTimer)
        return; // not started, or left for the menu

    if (OverWins* over = game->OverWins_Obj.get()) {
        hide();
        // The leaderboard opened over it takes the back key for itself.
        if (rt.keyPressed("escape") && over->ready() && !LeaderboardWins::find(rt))
            over->MenuHandle();
        return;
    }
    if (game->pauseBool) {
        Pausewins* window = game->PauseWins_Obj.get();
        if (rt.keyPressed("escape") && window && window->ready())
            window->PlayHandle();
    } else if (rt.keyPressed("escape") || rt.keyPressed("p")) {
        game->PauseHandle();
    }
    if (game->pauseBool || game->isOver) {
        hide();
        return;
    }
    const struct {
        const char* key;
        int columns;
        int rows;
    } arrows[] = {{"left", -1, 0}, {"right", 1, 0}, {"up", 0, -1}, {"down", 0, 1}};
    for (const auto& arrow : arrows)
        if (rt.keyPressed(arrow.key))
            move(arrow.columns, arrow.rows);
    if (rt.keyPressed("return") || rt.keyPressed("space") || rt.keyPressed("keypad_enter"))
        tap();
}

} // namespace glint
