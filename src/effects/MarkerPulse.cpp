/*
 * Sets the position afresh in each update as the stored home plus a sine offset, so no drift
 * builds up; start() has to store the home first.
 */
#include "effects/MarkerPulse.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace glint {

void MarkerPulse::start() {
    home_ = object().localPosition();
}

bool MarkerPulse::faded() const {
    const auto* picture = object().get<PictureRenderer>();
    return picture && picture->material.color.a <= 0;
}

double MarkerPulse::nextDueIn() const {
    return faded() ? std::numeric_limits<double>::infinity() : 0;
}

void MarkerPulse::update() {
    if (faded())
        return;
    constexpr float PI = std::numbers::pi_v<float>;
    const float turn = object().localRotation().z * PI / 180;
    // At frequency 2 a full swing takes 0.5 s. With z at 90 the offset comes out as {-swing, 0}.
    const float swing = amplitude * std::sin(2 * PI * frequency * runtime().time());
    // The marker's up, turned counter-clockwise by its rotation.
    object().setLocalPosition({home_.x - std::sin(turn) * swing, home_.y + std::cos(turn) * swing, home_.z});
}

} // namespace glint
