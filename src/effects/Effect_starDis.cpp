/*
 * Gives a star random size, speed, spin and starting offset, then moves it step by step until it
 * has shrunk away. init draws the values and may drop the star at once; otherwise it registers
 * UpdateEffectBegin, which applies the per-step amounts. The drift is accumulated in pos_tmp along
 * the axis chosen by power_direct, while the other coordinate is read back from the object.
 */
#include "effects/Effect_starDis.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <cmath>
#include <numbers>

namespace glint {

namespace {
constexpr float GONE_BELOW = 0.01f; // scale
constexpr float MAX_SHIFT = 0.3f;   // world units
} // namespace

const MethodTable& Effect_starDis::methods() {
    static const MethodTable table(
        nullptr, {MethodTable::bind<&Effect_starDis::UpdateEffectBegin>("UpdateEffectBegin")});
    return table;
}

void Effect_starDis::init(const ParamsPtr& Para) {
    // A null Para is read as an empty set, so the defaults below apply.
    const Params none;
    const Params& p = Para ? *Para : none;
    const int type = p.getInt("Type");
    const int showPer = p.getInt("ShowPer", 5);
    // Axis and speed are taken as a pair; without power_direct both keep the values the fields
    // already hold.
    if (p.has("power_direct")) {
        power_direct = p.getInt("power_direct");
        pos_add = p.getFloat("power_add");
    }
    const float scaleBegin = p.getFloat("Scale_begin", 0.25f);
    const float scaleCha = p.getFloat("Scale_Cha", 0.16f);

    Random& random = runtime().visualRandom();
    // Half to one and a half times the mean: 0.125 to 0.375 for the default 0.25.
    Scale = scaleBegin + random.rangeFloat(-scaleBegin / 2, scaleBegin / 2);
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // index outside Bg, or an empty slot, gives a star without a picture.
    if (type >= 0 && static_cast<std::size_t>(type) < Bg.size() && Bg[static_cast<std::size_t>(type)]) {
        SceneObject& picture = runtime().instantiate(*Bg[static_cast<std::size_t>(type)], &object());
        picture.setPosition(object().position());
        if (auto* renderer = picture.get<PictureRenderer>())
            renderer->sortingLayer = "Effect";
        BG = &picture;
    }
    Scale_add = random.rangeFloat(0, scaleCha) + 0.02f;
    // Up to half as fast again, away in the same direction.
    pos_add += pos_add > 0 ? random.rangeFloat(0, pos_add / 2) : random.rangeFloat(pos_add / 2, 0);
    Rot_add = random.rangeFloat(1, 6) + 8;
    scale(Scale);
    // The default of 5 drops six draws in ten; 0 still drops one in ten.
    if (random.range(0, 10) <= showPer) {
        Dispose();
        return;
    }
    constexpr float PI = std::numbers::pi_v<float>;
    // The sine over half a turn is not negative, so the shift goes right and up by at most
    // MAX_SHIFT; a draw of 0.5 gives the full 0.3.
    const float shiftX = MAX_SHIFT * std::sin(PI * random.rangeFloat(0, 1));
    const float shiftY = MAX_SHIFT * std::sin(PI * random.rangeFloat(0, 1));
    const Vec3 at = object().position() + Vec3{shiftX, shiftY, 0};
    object().setPosition(at);
    // Taken after the shift; the position from before it would make the star jump back on its
    // first step.
    pos_tmp = power_direct == 1 ? at.y : at.x;
    onEnterFrame("UpdateEffectBegin");
}

void Effect_starDis::UpdateEffectBegin() {
    pos_tmp += pos_add;
    const Vec3 at = object().position();
    object().setPosition(power_direct == 1 ? Vec3{at.x, pos_tmp, 0} : Vec3{pos_tmp, at.y, 0});
    Rot += Rot_add;
    object().setLocalRotation({0, 0, Rot});
    Scale -= Scale_add;
    scale(Scale);
    if (Scale < GONE_BELOW)
        Dispose();
}

} // namespace glint
