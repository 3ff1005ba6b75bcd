// Rasters kept on disk between runs: found again only for the same picture at the same size, never half,
// and the folder kept within its limit.
#include "runtime/sdl/RasterFiles.h"

#include "runtime/sdl/SceneFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace glint;

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The surface is four bytes a pixel in ARGB8888, so `argb` goes into SDL_FillRect as the raw pixel
// value, with no mapping through the format. The returned pointer frees the surface.
Surface plain(int width, int height, std::uint32_t argb) {
    Surface s{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888),
              SDL_FreeSurface};
    SDL_FillRect(s.get(), nullptr, argb);
    return s;
}

// `pitch` counts bytes, so the row is found on a byte pointer and only then indexed in 32-bit
// pixels. It holds for 32-bit surfaces alone, and the caller keeps x and y inside the surface.
std::uint32_t pixel(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                  y * s->pitch)[x];
}

struct Rasters : ::testing::Test {
    // Declared before `folder`, whose initialiser reads files.dir(), and so destroyed after
    // `rasters`, taking the whole directory with it.
    test::SceneFiles files{"rasters"};
    std::filesystem::path folder = std::filesystem::path(files.dir()) / "rasters";
    RasterFiles rasters{folder.string()};
    const std::vector<char> svg{'<', 's', 'v', 'g', '/', '>'};

    // A folder that does not exist yet gives an empty list, as the error code keeps the iterator
    // from throwing. The order of the paths is unspecified.
    std::vector<std::filesystem::path> kept() const {
        std::vector<std::filesystem::path> out;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(folder, ignored))
            out.push_back(e.path());
        return out;
    }
};

TEST_F(Rasters, AKeptRasterIsFoundOnlyForItsPictureAndSize) {
    EXPECT_EQ(rasters.find(svg, 300, 200), nullptr);
    const Surface blue = plain(300, 200, 0xFF0000FF);
    rasters.keep(svg, blue.get());
    ASSERT_EQ(kept().size(), 1u) << "one file, and no piece of one";

    const Surface found{rasters.find(svg, 300, 200), SDL_FreeSurface};
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->format->format, SDL_PIXELFORMAT_ARGB8888);
    // The last pixel of the last row, so a raster that came back short or shifted would show.
    EXPECT_EQ(pixel(found.get(), 299, 199), 0xFF0000FFu);

    EXPECT_EQ(rasters.find(svg, 300, 201), nullptr) << "another size";
    EXPECT_EQ(rasters.find({'<', 'g', '/', '>'}, 300, 200), nullptr) << "another picture";
    EXPECT_EQ(RasterFiles("").find(svg, 300, 200), nullptr) << "no folder, nothing kept";

    // Cut short, or grown: not a raster of that picture.
    const std::filesystem::path file = kept().front();
    const std::uintmax_t size = std::filesystem::file_size(file);
    // Each size is absolute, worked out from the whole file, so one damage does not add to the
    // next. resize_file throws if the file is gone, so the loop also relies on a failed find
    // leaving it in place.
    for (const std::uintmax_t damaged : {size - 1, size + 1, std::uintmax_t{10}}) {
        std::filesystem::resize_file(file, damaged);
        EXPECT_EQ(rasters.find(svg, 300, 200), nullptr) << damaged << " bytes";
    }
}

TEST_F(Rasters, TheFolderAndItsFilesAreForTheOwnerAlone) {
    const Surface raster = plain(30, 20, 0xFF00FF00);
    rasters.keep(svg, raster.get());
    ASSERT_EQ(kept().size(), 1u);
    // Compared for equality: one extra bit for group or others fails the test.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(kept().front()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Rasters, TheLeastRecentlyUsedGoFirstBeyondTheLimit) {
    // Three rasters of 240 kB each where two fit.
    rasters.limit = 500000;
    const Surface raster = plain(300, 200, 0xFFFF0000);
    const std::vector<char> a{'a'}, b{'b'}, c{'c'};
    rasters.keep(a, raster.get());
    rasters.keep(b, raster.get());
    // Written long ago, but read since: b is older now.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& file : kept())
        std::filesystem::last_write_time(file, past);
    // front() may be the file of either a or b. If it is a's, only the read below can make a the
    // newer one.
    std::filesystem::last_write_time(kept().front(), past - std::chrono::hours(1));
    const Surface readA{rasters.find(a, 300, 200), SDL_FreeSurface};
    ASSERT_NE(readA, nullptr);
    // The third raster brings the pixels to 720000 bytes, over the 500000 allowed; dropping one
    // leaves 480000.
    rasters.keep(c, raster.get());

    EXPECT_EQ(kept().size(), 2u);
    // find hands over a raw surface, so it is wrapped here to be freed after the comparison.
    EXPECT_NE(Surface(rasters.find(a, 300, 200), SDL_FreeSurface), nullptr);
    EXPECT_EQ(Surface(rasters.find(b, 300, 200), SDL_FreeSurface), nullptr);
    EXPECT_NE(Surface(rasters.find(c, 300, 200), SDL_FreeSurface), nullptr);
}

} // namespace
