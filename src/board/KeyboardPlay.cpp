/*
 * Steers a cell cursor over the board and turns its tap into the touch calls a pointer would
 * cause. move and tap work on the cursor object, while update watches the pointer and the state of
 * the game and hides the cursor when either calls for it. A hidden cursor takes no tap, and the
 * next move only brings it back in its old cell.
 */
#include "board/KeyboardPlay.h"

#include "app/FocusRing.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/CoordinateSystem.h"
#include "runtime/Camera.h"
#include "runtime/DesignFrame.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include <algorithm>

namespace glint {

namespace {
constexpr float PX = DesignFrame::PX;
} // namespace

const MethodTable& KeyboardPlay::methods() {
    static const MethodTable table(nullptr,
                                   {
                                       MethodTable::bind<&KeyboardPlay::PauseKey>(FocusRing::BACK_KEY),
                                       MethodTable::bind<&KeyboardPlay::PauseKey>(FocusRing::PAUSE_KEY),
                                   });
    return table;
}

MainPage* KeyboardPlay::page() const {
    return object().get<MainPage>();
}

void KeyboardPlay::start() {
    // The pointer's resting place is the starting point, so the first update does not take it for
    // a movement.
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
        // Clamped to the field, so the cursor cannot enter the row below it that holds a rising
        // row.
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
    // The size is read anew in each round, so components added by a handler are reached too.
    for (std::size_t i = 0; i < target.components().size(); ++i)
        target.components()[i]->onTouchBegan();
    for (std::size_t i = 0; i < target.components().size(); ++i)
        target.components()[i]->onTouchEnded();
}

void KeyboardPlay::update() {
    Runtime& rt = runtime();
    const Vec2 pointer = rt.pointerPosition();
    if (rt.pointerHeld() || !(pointer == lastPointer_))
        hide();
    lastPointer_ = pointer;
    if (!playing())
        hide();
}

bool KeyboardPlay::playing() const {
    // The page has nextTimer only between initGame and clearData, so it stands for a game in
    // place.
    const MainPage* game = page();
    return game && game->nextTimer && !game->pauseBool && !game->isOver;
}

void KeyboardPlay::PauseKey() {
    // PauseHandle itself turns the call down when the game is paused or over.
    if (MainPage* game = page(); game && game->nextTimer)
        game->PauseHandle();
}

} // namespace glint
