/*
 * Sets the counter's number at once, then drives its scale from a per-step callback that Change
 * registers. Two legs of SaledoTime run one after the other, with DoBack telling which one is
 * under way. SaleCurTime holds the start of the current leg, and zero there means the next step
 * supplies it.
 */
#include "display/SaleTweenNum.h"

#include "display/GameScoreScript.h"
#include "runtime/Runtime.h"

#include <algorithm>

namespace glint {

namespace {
constexpr float SWELL = 0.5f;
} // namespace

const MethodTable& SaleTweenNum::methods() {
    static const MethodTable table(nullptr, {MethodTable::bind<&SaleTweenNum::UpdateTween>("UpdateTween")});
    return table;
}

void SaleTweenNum::Change(const ParamsPtr& Value) {
    score = Value ? Value->getInt("Score") : 0;
    ShowScore();
    SaleCurTime = 0;
    DoBack = false;
    onEnterFrame("UpdateTween");
}

void SaleTweenNum::UpdateTween() {
    const double now = runtime().time();
    if (SaleCurTime == 0)
        SaleCurTime = now;
    const auto elapsed = static_cast<float>(now - SaleCurTime);
    SceneObject* counter = Target ? &Target->object() : nullptr;
    if (elapsed < SaledoTime) {
        const float t = elapsed / SaledoTime;
        // Halfway through either leg t is 0.5 and s is 1.25.
        const float s = 1 + (DoBack ? linear(SWELL, 0, t) : linear(0, SWELL, t));
        if (counter)
            counter->setLocalScale({s, s, s});
    } else if (DoBack) {
        if (counter)
            counter->setLocalScale({1, 1, 1});
        RemoveEnterFrame();
    } else {
        // No scale is set in this step; the way back starts from full swell at the next one.
        DoBack = true;
        SaleCurTime = 0;
    }
}

float SaleTweenNum::linear(float start, float end, float value) {
    return start + (end - start) * std::clamp(value, 0.0f, 1.0f);
}

} // namespace glint
