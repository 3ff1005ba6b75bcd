#include "display/GameButton.h"

#include "display/DEvent.h"
#include "display/Event.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/TouchArea.h"
#include "runtime/Tween.h"

namespace glint {

namespace {
constexpr float SINK = 0.1f;
constexpr float SINK_TIME = 0.2f;
} // namespace

void GameButton::start() {
    sr = object().get<PictureRenderer>();
}

void GameButton::onTouchBegan() {
    if (Anim_type == 1) {
        // The rest is taken where the button stands still: a press during the way back keeps it, or each
        // fast tap would leave the button lower.
        if (!restKnown_ || !Tween::running(object(), Tween::Property::Y))
            source_y = object().position().y;
        restKnown_ = true;
        Tween::moveY(object(), source_y - SINK, {.time = SINK_TIME});
    } else if (Anim_type == 0 && sr) {
        sr->material.color = {1, 1, 1, PressAlpha};
    }
    Draging = true;
}

void GameButton::onTouchDragged() {
    if (!LookDraging || !Draging)
        return;
    const Camera* camera = runtime().mainCamera();
    if (!camera)
        return;
    const Vec2 touch = runtime().pointerPosition();
    const Vec3 world = camera->screenToWorld({touch.x, touch.y, 0});
    dispatchEvent(DEvent::EVENT_MOUSE_DRAG_UP, DEvent(world.x, world.y));
}

void GameButton::onTouchEnded() {
    if (Anim_type == 1)
        Tween::moveY(object(), source_y, {.time = SINK_TIME});
    else if (Anim_type == 0 && sr)
        sr->material.color = {1, 1, 1, 1};
    Draging = false;
    dispatchEvent(Event::EVENT_MOUSE_UP);
    // A listener may have hidden or destroyed the button; the lock is only for one that is still there.
    if (!onceClick || object().destroyed() || !object().activeInHierarchy())
        return;
    setTouch(false);
    if (ButtonWait) {
        runtime().cancelWait(reenable_);
        reenable_ = runtime().wait(object(), ButtonWaitTime, [this] {
            reenable_ = 0;
            setTouch(true);
        });
    }
}

void GameButton::onEnable() {
    if (onceClick)
        setTouch(true);
}

void GameButton::onDestroy() {
    runtime().cancelWait(reenable_);
    clearEventListeners();
}

void GameButton::setTouch(bool on) {
    // The flat area when there is one, otherwise the solid one.
    TouchArea* chosen = nullptr;
    for (const auto& c : object().components())
        if (auto* area = dynamic_cast<TouchArea*>(c.get())) {
            if (area->kind == TouchArea::Kind::Flat) {
                chosen = area;
                break;
            }
            if (!chosen)
                chosen = area;
        }
    if (chosen)
        chosen->enabled = on;
}

} // namespace glint
