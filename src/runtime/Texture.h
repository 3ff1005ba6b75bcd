#pragma once

#include <string>

namespace glint {

// A picture the scene refers to by name. The size is in design pixels. `source` says where the pixels
// come from, and the drawing back end resolves it: a path relative to the assets folder (an .svg file,
// rasterised at the size it is drawn), or "glyph:<style>:<text>" for text rendered from a font.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::string source;
};

} // namespace glint
