#include "effects/Effect_RowBomb.h"

#include "effects/Effect_starDis.h"
#include "runtime/Runtime.h"

#include <string>

namespace glint {

namespace {
constexpr float SWEEP_TIME = 0.4f;
// From this share of the sweep on, the band fades out.
constexpr float FADE_FROM = 0.6f;
// Stars are thrown off up to this far either way along the line (world units, at the end of the curve),
// and across it between these offsets: mostly below a row, mostly left of a column.
constexpr float STAR_REACH = 3;
constexpr float ACROSS_MIN = -0.25f;
constexpr float ACROSS_MAX = 0.05f;
constexpr float STAR_DRIFT = 0.06f; // world units per step
constexpr int STAR_PICTURE = 1;
} // namespace

const MethodTable& Effect_RowBomb::methods() {
    static const MethodTable table(
        nullptr, {
                     MethodTable::bind<&Effect_RowBomb::OnMoveFonting>("OnMoveFonting"),
                     MethodTable::bind<&Effect_RowBomb::OnMoveFontComplete>("OnMoveFontComplete"),
                 });
    return table;
}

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
        band.setRotation({0, 0, Direct == COLUMN ? 90.0f : 0.0f});
        // The first step sets the same; this keeps the band from showing at the template's scale until then.
        band.setLocalScale({InitScaleX, InitScaleY, 0});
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
    if (band && p > FADE_FROM)
        band->alpha((1 - p) / FADE_FROM);
    const float e = easeOutBack(0, 1, p);

    Random& random = runtime().visualRandom();
    float dx = 0;
    float dy = 0;
    if (Bomb_direct == ROW) {
        dx = random.rangeFloat(-STAR_REACH * e, STAR_REACH * e);
        dy = random.rangeFloat(ACROSS_MIN, ACROSS_MAX);
    } else {
        dx = random.rangeFloat(ACROSS_MIN, ACROSS_MAX);
        dy = random.rangeFloat(-STAR_REACH * e, STAR_REACH * e);
    }
    const float along = Bomb_direct == ROW ? dx : dy;
    const Vec3 at = object().position();
    CreateDisStar(at.x + dx, at.y + dy, along > 0 ? STAR_DRIFT : -STAR_DRIFT);

    if (band)
        band->object().setLocalScale(
            {InitScaleX + e * (MaxScaleX - InitScaleX), InitScaleY + e * (MaxScaleY - InitScaleY), 0});
}

void Effect_RowBomb::OnMoveFontComplete(const ParamsPtr&) {
    Dispose();
}

void Effect_RowBomb::CreateDisStar(float tmp_x, float tmp_y, float pow_add) {
    if (!StarDis_link)
        return;
    SceneObject& o = runtime().instantiate(*StarDis_link);
    o.setPosition({tmp_x, tmp_y, 0});
    if (auto* star = o.get<Effect_starDis>())
        star->init(Params::make({{"Type", STAR_PICTURE},
                                 {"ShowPer", 0},
                                 {"power_direct", Bomb_direct == ROW ? 2 : 1},
                                 {"power_add", pow_add}}));
}

void Effect_RowBomb::Dispose() {
    if (DisplayObject* band = RowBomb_BG_Obj.get())
        band->object().destroy();
    Sprite::Dispose();
}

} // namespace glint
