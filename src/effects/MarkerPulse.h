#pragma once

#include "runtime/Component.h"
#include "runtime/Vec3.h"

namespace glint {

// Bobs a bomb's direction marker towards the bomb and back, along the way the marker points (its own up).
// A marker faded out with its bomb (the board hidden under the pause window) rests, so a still paused game
// asks for no frame.
class MarkerPulse : public Component {
public:
    void start() override;
    void update() override;
    double nextDueIn() const override;

    float amplitude = 0.03f; // world units
    float frequency = 2;     // per second

private:
    bool faded() const;
    Vec3 home_;
};

} // namespace glint
