#pragma once

#include "display/BaseSprite.h"
#include "runtime/ObjectRef.h"

namespace glint {

struct Template;

// A bar that eases towards a target value out of 30, with a flame riding on its right end. The easing
// only stops by itself when the target is 0; for any other target it keeps closing in.
class LifeTimer : public BaseSprite {
public:
    static const MethodTable& methods();

    LifeTimer();

    void init();
    void TweenToPoint(int lifes);
    void updateBar();
    void Remove();

    // Set on the template.
    ObjectRef lifeTiao;
    const Template* TimeFire_link = nullptr;
    ObjectRef TimeFireObj;
    int t_life = 0;
    int c_life = 30;
};

} // namespace glint
