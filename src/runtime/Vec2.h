/*
 * Holds two floats, zero by default, compared exactly by component.
 */
#pragma once

namespace glint {

struct Vec2 {
    float x = 0;
    float y = 0;

    friend bool operator==(const Vec2&, const Vec2&) = default;
};

} // namespace glint
