#pragma once

#include "runtime/Color.h"
#include "runtime/Vec2.h"

namespace glint {

struct Texture;

// A renderer's own material: colour with alpha, main texture, and the texture's offset and scale in
// texture units (0..1), which select a cell of a sprite sheet.
struct Material {
    Color color;
    const Texture* mainTexture = nullptr;
    Vec2 textureOffset{0, 0};
    Vec2 textureScale{1, 1};
};

} // namespace glint
