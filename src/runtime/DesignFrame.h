#pragma once

namespace glint {

// The frame the game is laid out in: 480 x 800 design pixels, 100 of them to a world unit, so the frame
// spans 4.8 x 8 units around the world's origin. Everything that converts between the two counts on these.
struct DesignFrame {
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 800;
    static constexpr float PIXELS_PER_UNIT = 100;
    // World units per design pixel.
    static constexpr float PX = 1 / PIXELS_PER_UNIT;
};

} // namespace glint
