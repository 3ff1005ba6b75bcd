#include "effects/Effect_RowBomb.h"

#include "runtime/Runtime.h"

#include <string>

namespace glint {

namespace {
constexpr float SWEEP_TIME = 0.4f;
// From this share of the sweep on, the band fades out.
constexpr float FADE_FROM = 0.6f;
} // namespace

const MethodTable& Effect_RowBomb::methods() {
    static const MethodTable table(
        nullptr, {
                     MethodTable::bind<&Effect_RowBomb::OnMoveFonting>("OnMoveFonting"),
                     MethodTable::bind<&Effect_RowBomb::OnMoveFontComplete>("OnMoveFontComplete"),
                 });
    return table;
}

Effect_RowBomb::Effect_RowBomb()
    : MaxScaleX(2), MaxScaleY(1.2f), InitScaleX(0.5f), InitScaleY(1), rowBom_width(500), Bomb_direct(1) {}

float Effect_RowBomb::easeOutBack(float start, float end, float value) {
    const float v = value - 1;
    return (end - start) * (v * v * (2 * v + 1) + 1) + start;
}

void Effect_RowBomb::init(int Direct) {
    Bomb_direct = Direct;
    Runtime& rt = runtime();
    if (TimerLink) {
        SceneObject& timerObject = rt.instantiate(*TimerLink, &object());
        timerObject.setName("Timer_" + std::to_string(IntervalTimer::ID));
        moving2 = timerObject.get<IntervalTimer>();
        if (IntervalTimer* timer = moving2.get())
            timer->ClearInterval();
    }
    if (RowBomb_BG_link) {
        SceneObject& band = rt.instantiate(*RowBomb_BG_link, &object());
        band.setPosition(object().position());
        band.setRotation({0, 0, Direct == 2 ? 90.0f : 0.0f});
        band.setLocalScale({InitScaleX, InitScaleY, 1});
        RowBomb_BG_Obj = band.get<DisplayObject>();
    }
    IntervalTimer* timer = moving2.get();
    if (!timer) {
        Dispose();
        return;
    }
    const ParamsPtr table = Params::make();
    timer->StartIntervalLoopInTimer("OnMoveFonting", table, ObjectRef(&object()), "OnMoveFontComplete", table,
                                    SWEEP_TIME, 0);
}

void Effect_RowBomb::OnMoveFonting(const ParamsPtr& Para) {
    const float p = Para ? Para->getFloat("Percent") : 0;
    DisplayObject* band = RowBomb_BG_Obj.get();
    if (!band)
        return;
    if (p > FADE_FROM)
        band->alpha((1 - p) / FADE_FROM);
    const float e = easeOutBack(0, 1, p);
    band->object().setLocalScale(
        {InitScaleX + e * (MaxScaleX - InitScaleX), InitScaleY + e * (MaxScaleY - InitScaleY), 1});
}

void Effect_RowBomb::OnMoveFontComplete(const ParamsPtr&) {
    Dispose();
}

void Effect_RowBomb::Dispose() {
    if (DisplayObject* band = RowBomb_BG_Obj.get())
        band->object().destroy();
    Sprite::Dispose();
}

} // namespace glint
