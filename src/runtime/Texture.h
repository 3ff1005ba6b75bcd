#pragma once

#include "runtime/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glint {

// A picture the scene refers to by name. The size is in design pixels. The pixels come from `bitmap` when
// it is set (a picture decoded in memory, a download say), otherwise from `source`, which the drawing back
// end resolves: an absolute path is a picture file (under the data folder: PNG, JPEG or SVG); a relative
// one is under the assets folder (an .svg file, rasterised at the size it is drawn); "glyph:<style>:<text>"
// is text rendered from a font.
//
// `version` is stamped by Runtime::addTexture, new every time, so a back end that keeps what it made from
// a texture sees that a name now holds another picture without comparing pixels or addresses.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::string source;
    std::shared_ptr<const Bitmap> bitmap;
    std::uint64_t version = 0;
};

} // namespace glint
