#pragma once

#include "runtime/Color.h"
#include "runtime/Vec2.h"

namespace glint {

struct Texture;

// A renderer's own material: colour with alpha, main texture, and the texture's offset and scale in
// texture units (0..1), which select a cell of a sprite sheet. The offset counts from the texture's
// top-left corner, y downwards, so sheets are laid out in reading order.
struct Material {
    Color color;
    const Texture* mainTexture = nullptr;
    Vec2 textureOffset{0, 0};
    Vec2 textureScale{1, 1};
};

} // namespace glint
