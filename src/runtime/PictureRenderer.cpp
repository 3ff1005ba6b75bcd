/*
 * Sets the quad's size and texture, leaving the other material fields at their defaults.
 */
#include "runtime/PictureRenderer.h"

namespace glint {

PictureRenderer::PictureRenderer(const Texture* texture, float w, float h) : width(w), height(h) {
    material.mainTexture = texture;
}

} // namespace glint
