/*
 * Runs a two-stage animation on one step callback: UpdateEffectBegin shrinks and turns the ring,
 * then hands over to UpdateEffectEnd, which fades the centre star and disposes of the effect. The
 * stars are created during the first step and found again later, the ring's by name in NameTable
 * and the centre's through center. radius drives both the ring's size and the alpha of the stars.
 */
#include "effects/Effect_StarRadius.h"

#include "effects/Star_Small.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <cmath>
#include <numbers>
#include <string>

namespace glint {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr float INTERVAL = 0.03f; // seconds per step
constexpr float STEP_GROWTH = 0.006f;
constexpr float TURN = PI / 10; // radians per step
constexpr float CLOSED = 0.1f;  // the ring is closed when the next step would take it below this
constexpr float RING_SCALE = 0.3f;
constexpr float CENTRE_SCALE = 0.5f;
constexpr float CENTRE_FADE = 0.1f; // alpha per step

void toEffectLayer(SceneObject& o) {
    if (auto* renderer = o.get<PictureRenderer>())
        renderer->sortingLayer = "Effect";
}
} // namespace

const MethodTable& Effect_StarRadius::methods() {
    static const MethodTable table(
        nullptr, {
                     MethodTable::bind<&Effect_StarRadius::UpdateEffectBegin>("UpdateEffectBegin"),
                     MethodTable::bind<&Effect_StarRadius::UpdateEffectEnd>("UpdateEffectEnd"),
                 });
    return table;
}

void Effect_StarRadius::init() {
    DalayTime = INTERVAL;
    // UpdateEffectBegin uses the table without a null check, so it must exist before the first
    // step is registered.
    NameTable = Params::make();
    onEnterFrame("UpdateEffectBegin");
}

Star_Small* Effect_StarRadius::makeStar() {
    if (!StarObj)
        return nullptr;
    SceneObject& o = runtime().instantiate(*StarObj, &object());
    toEffectLayer(o);
    return o.get<Star_Small>();
}

void Effect_StarRadius::UpdateEffectBegin() {
    // step itself grows, so the ring closes faster and faster: from 1.8 the radius goes to 1.764,
    // then 1.722, then 1.674.
    step += STEP_GROWTH;
    radius -= step;
    angle += TURN;
    // The rest of this step still runs and places the ring a last time. With the default values
    // this happens at step 18, where radius is about 0.234 and step 0.138.
    if (radius - step <= CLOSED)
        onEnterFrame("UpdateEffectEnd");

    for (int k = 1; k <= STARS; ++k) {
        const std::string name = "obj_" + std::to_string(k);
        if (SceneObject* star = NameTable->getObject(name)) {
            // Sixteen stars at PI / 8 apart fill the full circle; star 5 is a quarter turn ahead
            // of star 1.
            const float theta = angle + static_cast<float>(k - 1) * PI / 8;
            toEffectLayer(*star);
            star->setLocalPosition({radius * std::cos(theta), radius * std::sin(theta), 0});
            if (auto* sprite = star->get<Star_Small>()) {
                sprite->alpha(radius / 2.5f);
                sprite->scale(RING_SCALE);
            }
        } else if (Star_Small* made = makeStar()) {
            // Placed from the next step on.
            made->object().setName(name);
            NameTable->set(name, &made->object());
        }
    }
    if (Star_Small* centre = center.get()) {
        // This rises above zero only once radius is below 0.6, so the centre star brightens late
        // in the spiral.
        centre->alpha(0.6f - radius);
    } else if (Star_Small* made = makeStar()) {
        made->scale(CENTRE_SCALE);
        made->object().setPosition(object().position());
        made->alpha(0.05f);
        center = made;
    }
}

void Effect_StarRadius::UpdateEffectEnd() {
    Star_Small* centre = center.get();
    if (centre)
        centre->alpha(centre->alpha() - CENTRE_FADE);
    // From about 0.37 at the hand-over, the fourth fading step falls below the limit. A missing
    // centre star ends the effect at once, as there is nothing left to fade.
    if (!centre || centre->alpha() < 0.01f)
        Dispose();
}

void Effect_StarRadius::Dispose() {
    NameTable.reset();
    Sprite::Dispose();
}

} // namespace glint
