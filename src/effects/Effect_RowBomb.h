#pragma once

#include "display/DisplayObject.h"
#include "display/IntervalTimer.h"
#include "display/Sprite.h"
#include "runtime/Ref.h"

namespace glint {

struct Template;

// The sweep of a row or column bomb: a band along the bomb's line that stretches with an overshoot for
// 0.4 s, fading over its last part, then goes with its timer.
class Effect_RowBomb : public Sprite {
public:
    static const MethodTable& methods();

    Effect_RowBomb();

    // 1 a row sweep, 2 a column sweep, at the effect's current position.
    void init(int Direct);
    void OnMoveFonting(const ParamsPtr& Para);
    void OnMoveFontComplete(const ParamsPtr& Para);
    void Dispose();

    // Set on the template.
    const Template* StarDis_link = nullptr;
    const Template* TimerLink = nullptr;
    const Template* RowBomb_BG_link = nullptr;

    Ref<IntervalTimer> moving2;
    Ref<DisplayObject> RowBomb_BG_Obj;
    float MaxScaleX;
    float MaxScaleY;
    float InitScaleX;
    float InitScaleY;
    float rowBom_width;
    int Bomb_direct;

private:
    static float easeOutBack(float start, float end, float value);
};

} // namespace glint
