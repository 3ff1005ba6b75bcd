/*
 * Turns PNG bytes into RGBA pixels and back through libpng's simplified API. A decode starts with
 * a look at the first 24 bytes alone, so libpng and the pixel buffer come into play only for a
 * picture whose stated sides fit the limit. Reading failures leave a reason in `why`; encode
 * answers failure with an empty vector.
 */
#include "platform/PngCodec.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace glint {

namespace {
constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The signature, then the IHDR chunk: its length (13), its type, then width and height.
constexpr std::size_t HEADER_BYTES = 8 + 4 + 4 + 8;
// The largest side the format allows.
constexpr std::uint32_t LARGEST_SIDE = 0x7fffffff;

// Going through unsigned char keeps a byte such as 0x89 from being sign-extended, and uint32_t
// lets byte(0) << 24 reach the top bit. The bytes 00 00 04 00 give 4 << 8 = 1024. The caller must
// have checked that at + 3 lies inside `bytes`.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

struct ImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};
} // namespace

std::optional<std::pair<int, int>> PngCodec::size(std::string_view bytes) {
    // The length test must stay first: the comparisons after it, and the reads at 16 and 20 below,
    // rely on those 24 bytes being there.
    if (bytes.size() < HEADER_BYTES || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) != 0 ||
        bigEndian(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = bigEndian(bytes, 16), height = bigEndian(bytes, 20);
    if (width == 0 || height == 0 || width > LARGEST_SIDE || height > LARGEST_SIDE)
        return std::nullopt;
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

bool PngCodec::acceptable(std::string_view bytes, int sideLimit, std::string& why) {
    const std::optional<std::pair<int, int>> stated = size(bytes);
    if (!stated) {
        why = "not a PNG file";
        return false;
    }
    if (stated->first > sideLimit || stated->second > sideLimit) {
        why = std::to_string(stated->first) + " x " + std::to_string(stated->second) + " pixels, more than " +
              std::to_string(sideLimit) + " a side";
        return false;
    }
    return true;
}

std::optional<Bitmap> PngCodec::decode(std::string_view bytes, int sideLimit, std::string& why) {
    if (!acceptable(bytes, sideLimit, why))
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // png_image_free releases only what libpng hangs on the struct; the struct itself is on the
    // stack, so a plain delete would be wrong here.
    const std::unique_ptr<png_image, ImageFree> reading(&image);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Bitmap pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    // Four bytes a pixel: 1024 x 1024 takes 4194304.
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        why = image.message;
        return std::nullopt;
    }
    return pixels;
}

std::vector<unsigned char> PngCodec::encode(const Bitmap& pixels) {
    if (!pixels.valid())
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    const std::unique_ptr<png_image, ImageFree> writing(&image);
    png_alloc_size_t bytes = 0;
    // Called without a buffer, libpng only reports the size needed in `bytes`; the second call
    // does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels.rgba.data(), 0, nullptr))
        return {};
    std::vector<unsigned char> out(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels.rgba.data(), 0, nullptr))
        return {};
    out.resize(bytes);
    return out;
}

} // namespace glint
