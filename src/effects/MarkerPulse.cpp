#include "effects/MarkerPulse.h"

#include "runtime/Runtime.h"

#include <cmath>
#include <numbers>

namespace glint {

void MarkerPulse::start() {
    home_ = object().localPosition();
}

void MarkerPulse::update() {
    constexpr float PI = std::numbers::pi_v<float>;
    const float turn = object().localRotation().z * PI / 180;
    const float swing = amplitude * std::sin(2 * PI * frequency * runtime().time());
    // The marker's up, turned counter-clockwise by its rotation.
    object().setLocalPosition({home_.x - std::sin(turn) * swing, home_.y + std::cos(turn) * swing, home_.z});
}

} // namespace glint
