#pragma once

#include "display/DisplayObject.h"
#include "display/IntervalTimer.h"
#include "display/Sprite.h"
#include "runtime/Ref.h"

namespace glint {

struct Template;

// The sweep of a row or column bomb: a band along the bomb's line that stretches with an overshoot for
// 0.4 s, fading over its last part, and throws off a star on every step that drifts away from the middle of
// the line. The band and the timer go with the sweep; the stars, at the scene root, end by themselves.
class Effect_RowBomb : public Sprite {
public:
    static const MethodTable& methods();

    static constexpr int ROW = 1;
    static constexpr int COLUMN = 2;

    // ROW or COLUMN, at the effect's current position.
    void init(int Direct);
    void OnMoveFonting(const ParamsPtr& Para);
    void OnMoveFontComplete(const ParamsPtr& Para);
    // One star at world (tmp_x, tmp_y), drifting by pow_add world units per step along the sweep.
    void CreateDisStar(float tmp_x, float tmp_y, float pow_add);
    void Dispose();

    // Set on the template.
    const Template* StarDis_link = nullptr;
    const Template* TimerLink = nullptr;
    const Template* RowBomb_BG_link = nullptr;

    Ref<IntervalTimer> moving2;
    Ref<DisplayObject> RowBomb_BG_Obj;
    // The band's scale at the end and at the start of the sweep.
    float MaxScaleX = 2;
    float MaxScaleY = 1.2f;
    float InitScaleX = 0.5f;
    float InitScaleY = 1;
    float rowBom_width = 500;
    int Bomb_direct = ROW;

private:
    static float easeOutBack(float start, float end, float value);
};

} // namespace glint
