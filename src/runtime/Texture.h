#pragma once

#include <string>

namespace glint {

// A picture the scene refers to by name. The size is in design pixels; what the pixels are is the
// drawing back end's business (it resolves `source`, e.g. an SVG file or a rendered glyph).
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::string source;
};

} // namespace glint
