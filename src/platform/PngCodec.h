#pragma once

#include "runtime/Bitmap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

// The only picture format the game takes from the network and its cache: PNG, through libpng. The size is
// read from the header before anything is unpacked, so that a small file that claims a huge picture costs
// nothing; every other format is refused by its first bytes, whatever decoder would read it.
class PngCodec {
public:
    // The width and height that a PNG's IHDR chunk states, or nothing when `bytes` does not start with the
    // PNG signature and a well-formed IHDR.
    static std::optional<std::pair<int, int>> size(std::string_view bytes);
    // Whether the header promises a PNG of at most `sideLimit` pixels a side; false with the reason in `why`.
    static bool acceptable(std::string_view bytes, int sideLimit, std::string& why);
    // The pixels, or nothing with the reason in `why` when the file is not a whole PNG or a side is
    // beyond `sideLimit`.
    static std::optional<Bitmap> decode(std::string_view bytes, int sideLimit, std::string& why);
    // The pixels as a PNG file; empty when it cannot be made.
    static std::vector<unsigned char> encode(const Bitmap& pixels);
};

} // namespace glint
