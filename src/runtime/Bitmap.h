#pragma once

#include <cstdint>
#include <vector>

namespace glint {

// A decoded picture: `width` x `height` pixels of 8-bit red, green, blue and alpha (not premultiplied),
// rows from the top, `width * height * 4` bytes.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool valid() const {
        return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

} // namespace glint
