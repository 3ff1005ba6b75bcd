#include "display/GameButton.h"

#include "display/DEvent.h"
#include "display/Event.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/TouchArea.h"
#include "runtime/Tween.h"

#include <cmath>

namespace glint {

namespace {
constexpr float SINK = 0.1f;
constexpr float SINK_TIME = 0.2f;
// In front of the button's picture and what is drawn on it (its caption, the sound button's cross).
constexpr int RING_ORDER = 3;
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

void GameButton::press() {
    // By index: a handler may add components.
    const SceneObject& target = object();
    for (std::size_t i = 0; i < target.components().size(); ++i)
        target.components()[i]->onTouchBegan();
    for (std::size_t i = 0; i < target.components().size(); ++i)
        target.components()[i]->onTouchEnded();
}

bool GameButton::pressable() const {
    const TouchArea* area = touchArea();
    if (!area || !area->live() || area->width <= 0 || area->height <= 0)
        return false;
    const Vec3 scale = object().lossyScale();
    return scale.x != 0 && scale.y != 0;
}

void GameButton::setHighlight(Highlight highlight) {
    if (highlight == highlight_)
        return;
    highlight_ = highlight;
    if (highlight != Highlight::None && !ring_.get())
        makeRing();
    SceneObject* ring = ring_.get();
    if (!ring)
        return;
    ring->setActive(highlight != Highlight::None);
    if (auto* picture = ring->get<PictureRenderer>())
        picture->material.color = {1, 1, 1, highlight == Highlight::Hover ? HOVER_ALPHA : 1};
}

void GameButton::makeRing() {
    Runtime& rt = runtime();
    const TouchArea* area = touchArea();
    if (!area || area->height <= 0)
        return;
    const float width = area->width + 2 * RING_MARGIN;
    const float height = area->height + 2 * RING_MARGIN;
    // Each ring is drawn for one shape of button; the nearest shape is stretched least.
    const Texture* picture = nullptr;
    float worst = 0;
    for (const char* name : FOCUS_RINGS)
        if (const Texture* t = rt.texture(name); t && t->height > 0) {
            const float off = std::abs(
                std::log(static_cast<float>(t->width) / static_cast<float>(t->height) * height / width));
            if (!picture || off < worst) {
                picture = t;
                worst = off;
            }
        }
    if (!picture)
        return;
    SceneObject& ring = rt.create("Highlight", &object());
    ring.setLocalPosition({area->offset.x, area->offset.y, 0});
    auto& renderer = ring.add<PictureRenderer>(picture, width, height);
    renderer.sortingLayer = sr ? sr->sortingLayer : "UI";
    renderer.order = (sr ? sr->order : 0) + RING_ORDER;
    ring_ = &ring;
}

TouchArea* GameButton::touchArea() const {
    // The flat area when there is one, otherwise the solid one.
    TouchArea* chosen = nullptr;
    for (const auto& c : object().components())
        if (auto* area = dynamic_cast<TouchArea*>(c.get())) {
            if (area->kind == TouchArea::Kind::Flat)
                return area;
            if (!chosen)
                chosen = area;
        }
    return chosen;
}

void GameButton::setTouch(bool on) {
    if (TouchArea* chosen = touchArea())
        chosen->enabled = on;
}

} // namespace glint
