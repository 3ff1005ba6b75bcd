/*
 * Moves the material's texture offset through a 4 x 4 grid with x, y and nextFire as the playback
 * state; the optional spin turns the object on each call, apart from the cell timing.
 */
#include "effects/Explosion.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

namespace glint {

namespace {
constexpr int CELLS = 4;
constexpr float CELL = 1.0f / CELLS;
constexpr float SPIN_DEGREES = 2;
} // namespace

void Explosion::lateUpdate() {
    const double now = runtime().time();
    if (now > nextFire && !end) {
        if (y < CELLS) {
            if (auto* renderer = object().get<PictureRenderer>())
                renderer->material.textureOffset = {static_cast<float>(x) * CELL,
                                                    static_cast<float>(y) * CELL};
            // The sixteenth step takes x from 3 to 4, wraps it to 0 and leaves y at 4, the pair
            // tested below as the end.
            if (++x == CELLS) {
                x = 0;
                ++y;
            }
            nextFire = now + speed;
        }
        if (x == 0 && y == CELLS) {
            end = true;
            object().destroy();
        }
    }
    if (rotate) {
        Vec3 r = object().localRotation();
        r.x += SPIN_DEGREES;
        object().setLocalRotation(r);
    }
}

} // namespace glint
