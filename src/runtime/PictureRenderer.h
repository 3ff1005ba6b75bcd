#pragma once

#include "runtime/Component.h"
#include "runtime/Material.h"

#include <string>

namespace glint {

// Draws its material's texture as a quad centred on the object, `width` x `height` world units at
// scale 1. Drawn in the order of sorting layer, then `order`, then depth (farther z first).
class PictureRenderer : public Component {
public:
    PictureRenderer() = default;
    PictureRenderer(const Texture* texture, float width, float height);

    Material material;
    float width = 0;
    float height = 0;
    std::string sortingLayer = "Default";
    int order = 0;
    bool enabled = true;
};

} // namespace glint
