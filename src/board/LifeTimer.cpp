/*
 * Eases a bar's x scale towards t_life out of 30 and keeps a flame at its right end. TweenToPoint
 * sets the target and starts updateBar; init has to run first for the flame to exist, and Remove
 * takes the flame away and lets the bar run down to 0.
 */
#include "board/LifeTimer.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <cmath>

namespace glint {

namespace {
constexpr float FULL = 30;
// World length of the bar at scale 1, from its anchor to its right end.
constexpr float BAR_LENGTH = 2.1f;
constexpr float EASING = 0.15f;
} // namespace

const MethodTable& LifeTimer::methods() {
    static const MethodTable table(nullptr, {MethodTable::bind<&LifeTimer::updateBar>("updateBar")});
    return table;
}

LifeTimer::LifeTimer() {
    DalayTime = 0.018f;
    _alpha = 1;
}

void LifeTimer::init() {
    if (!TimeFire_link)
        return;
    SceneObject& flame = runtime().instantiate(*TimeFire_link, &object());
    if (auto* renderer = flame.get<PictureRenderer>())
        renderer->sortingLayer = "Effect";
    const SceneObject* bar = lifeTiao.get();
    const Vec3 at = bar ? bar->position() : object().position();
    flame.setPosition({at.x + BAR_LENGTH, at.y, 0});
    TimeFireObj = &flame;
}

void LifeTimer::TweenToPoint(int lifes) {
    // Stored before the test, so an easing still under way takes up the new target even when no
    // new one is started.
    t_life = lifes;
    if (lifes == c_life)
        return;
    onEnterFrame("updateBar");
}

void LifeTimer::updateBar() {
    SceneObject* bar = lifeTiao.get();
    if (!bar) {
        RemoveEnterFrame();
        return;
    }
    const float s = bar->localScale().x;
    // Each step covers 15 percent of what is left: from 1 towards 0 the scale goes to 0.85, then
    // 0.7225.
    const float scaled = s + (static_cast<float>(t_life) / FULL - s) * EASING;
    bar->setLocalScale({scaled, 1, 1});
    if (SceneObject* flame = TimeFireObj.get())
        flame->setPosition({bar->position().x + scaled * BAR_LENGTH, object().position().y, 0});
    // True once the scale is under 1/300, which from a full bar takes 36 steps towards 0.
    if (static_cast<int>(std::floor(scaled * 300)) == 0) {
        RemoveEnterFrame();
        c_life = t_life;
    }
}

void LifeTimer::Remove() {
    if (SceneObject* flame = TimeFireObj.get())
        flame->destroy();
    TimeFireObj.reset();
    TweenToPoint(0);
}

} // namespace glint
