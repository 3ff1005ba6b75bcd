#pragma once

namespace glint {

// Straight (not premultiplied) RGBA, each channel 0..1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace glint
