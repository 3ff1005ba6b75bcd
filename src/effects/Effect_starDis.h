#pragma once

#include "display/Sprite.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"

#include <vector>

namespace glint {

struct Template;

// A star thrown off by a bomb sweep: it drifts along one axis, spins and shrinks, and removes itself once
// it has shrunk away (at most about 19 steps).
class Effect_starDis : public Sprite {
public:
    static const MethodTable& methods();

    // Keys of Para: "Type" (int, required: the index into Bg), "ShowPer" (int, 5: the star is dropped at
    // once when a draw from 0 to 9 is at most this), "power_direct" (int: 1 vertical drift, anything else
    // horizontal) with "power_add" (float: drift per step), "Scale_begin" (float, 0.25: the mean starting
    // scale) and "Scale_Cha" (float, 0.16: the range of the random part of the shrink per step).
    void init(const ParamsPtr& Para);
    void UpdateEffectBegin();

    // The coordinate along the drift axis, world units.
    float pos_tmp = 0;
    // Degrees, and degrees per step.
    float Rot = 0;
    float Rot_add = 12;
    float Scale = 1;
    float Scale_add = 0.04f;
    float pos_add = -0.04f;
    // Set on the template: the star pictures.
    std::vector<const Template*> Bg;
    ObjectRef BG;
    int power_direct = 1;
};

} // namespace glint
