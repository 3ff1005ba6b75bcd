/*
 * Holds a counter and the number to show in it; while no counter is set, showing the number does
 * nothing.
 */
#include "display/NumEffect.h"

#include "display/GameScoreScript.h"

namespace glint {

void NumEffect::init(Ref<GameScoreScript> target, int initial, const ParamsPtr& /*Value*/) {
    Target = target;
    score = initial;
}

void NumEffect::ShowScore() {
    if (Target)
        Target->setNumber(score);
}

} // namespace glint
