#pragma once

#include "runtime/Component.h"

namespace glint {

// Plays a 4 x 4 flip-book from its object's material, one cell per `speed` seconds in reading order, and
// destroys its object when the sheet runs out. The last cell is never shown: the object goes in the step
// that would show it.
class Explosion : public Component {
public:
    void lateUpdate() override;

    int x = 0;
    int y = 0;
    float speed = 0.03f;
    double nextFire = 0;
    bool end = false;
    bool rotate = false;
};

} // namespace glint
