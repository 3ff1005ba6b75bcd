// Where a picture's pixels come from besides the assets folder, and a picture whose file comes late.
// SDL's software renderer draws into memory; no display is needed.
#include "runtime/sdl/PictureCache.h"

#include "runtime/Log.h"
#include "runtime/Texture.h"
#include "runtime/sdl/RasterFiles.h"
#include "runtime/sdl/SceneFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace glint;

namespace {

// An opaque bitmap of one colour, four bytes a pixel in the order red, green, blue, alpha:
// 0x204080 becomes 32, 64, 128, 255.
std::shared_ptr<const Bitmap> plain(int width, int height, std::uint32_t rgb) {
    Bitmap b{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        b.rgba.insert(b.rgba.end(),
                      {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb), 255});
    return std::make_shared<const Bitmap>(std::move(b));
}

// The order of the members matters: the renderer draws into the target and the cache uses the
// renderer, the folder and the log. Destruction runs in reverse, so the cache goes before what it
// refers to.
struct Pictures : ::testing::Test {
    test::SceneFiles files{"pictures"};
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> target{
        SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer{
        SDL_CreateSoftwareRenderer(target.get()), SDL_DestroyRenderer};
    Log log;
    PictureCache cache{renderer.get(), files.dir(), log};

    void SetUp() override {
        log.setSink(nullptr);
        log.startCapture();
    }

    // The first pair of numbers is the size drawn now, the second the picture's natural size.
    // Equal, they stand for a picture at rest.
    PictureCache::Picture get(const Texture& t) { return cache.get(t, 8, 8, 8, 8); }
    static std::vector<std::filesystem::path> filesIn(const std::string& folder) {
        std::vector<std::filesystem::path> found;
        std::error_code none; // no folder: none
        for (const auto& e : std::filesystem::directory_iterator(folder, none))
            found.push_back(e.path());
        return found;
    }
    // The picture drawn over the whole target, as 0xRRGGBB at its centre; 0xFFFFFFFF for no picture.
    std::uint32_t shows(const PictureCache::Picture& p) {
        if (!p.texture)
            return 0xFFFFFFFF;
        // Cleared first so that a picture from an earlier call cannot show through.
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        SDL_RenderCopy(renderer.get(), p.texture, nullptr, nullptr);
        SDL_RenderFlush(renderer.get());
        // Pixel (4, 4) of the 8 x 8 target. The flush above has to come first, since the memory is
        // read directly. The mask drops the alpha, so no real colour can equal the value for no
        // picture.
        const auto* row = static_cast<const std::uint8_t*>(target->pixels) + 4 * target->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[4] & 0xFFFFFF;
    }
};

TEST_F(Pictures, DecodedPixelsAreDrawnAndANameGivenNewOnesShowsThem) {
    Texture t{"cache/promo.png", 2, 2, {}, plain(2, 2, 0x204080), 1};
    const PictureCache::Picture first = get(t);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(shows(first), 0x204080u);

    // The name stays the same while the version rises with the new pixels; the cache must not
    // answer with the picture it made for version 1.
    t.bitmap = plain(3, 3, 0x00FF00);
    t.version = 2;
    const PictureCache::Picture second = get(t);
    EXPECT_EQ(second.width, 3);
    EXPECT_EQ(shows(second), 0x00FF00u);

    // A 4 x 4 bitmap needs 64 bytes and this has 3. The result is no texture and a line in the
    // log, not the green picture kept under the same name.
    t.bitmap = std::make_shared<const Bitmap>(Bitmap{4, 4, {1, 2, 3}}); // too few bytes
    t.version = 3;
    EXPECT_EQ(get(t).texture, nullptr);
    EXPECT_TRUE(log.contains("no valid pixels"));
}

TEST_F(Pictures, AFileUnderTheDataFolderIsNamedByItsPath) {
    const std::filesystem::path data = std::filesystem::path(files.dir()) / "data";
    std::filesystem::create_directories(data);
    SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(blue, nullptr, SDL_MapRGB(blue->format, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(blue, (data / "blue.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(blue);

    // The source is a full path here, where other tests name a file in the assets folder. The 4 x
    // 4 PNG is asked for at 8 x 8 and still comes back 4 wide, leaving the stretching to the
    // renderer.
    const PictureCache::Picture png = get({"blue", 4, 4, (data / "blue.png").string(), nullptr, 1});
    EXPECT_EQ(png.width, 4) << "a PNG keeps its own size";
    EXPECT_EQ(shows(png), 0x0000FFu);
    const PictureCache::Picture svg = get({"red", 100, 100, files.path("red.svg"), nullptr, 2});
    EXPECT_EQ(svg.width, 8) << "an SVG is rasterised at the size it is drawn";
    EXPECT_EQ(shows(svg), 0xFF0000u);
}

TEST_F(Pictures, APictureThatIsNotThereYetIsTriedAgainInALaterFrame) {
    const std::string late = files.path("late.svg");
    const Texture t{"late", 100, 100, late, nullptr, 1};
    EXPECT_EQ(get(t).texture, nullptr);
    // The file turns up between two requests of the same frame. The second must still fail,
    // because a failed picture is not tried again until beginFrame() has been called.
    std::filesystem::copy_file(files.path("blue.svg"), late);
    EXPECT_EQ(get(t).texture, nullptr) << "not read again within the frame";

    cache.beginFrame();
    EXPECT_EQ(shows(get(t)), 0x0000FFu) << "read again in a later one";
    EXPECT_EQ(log.captured().size(), 1u) << "the failure was said once";
}

TEST_F(Pictures, ASlowRasterIsKeptForTheNextRunAndLoadedThenInsteadOfMadeAgain) {
    const std::string folder = files.path("rasters");
    const Texture big{"big", 300, 300, "red.svg", nullptr, 1};
    {
        // No beginFrame() follows in this block, so a raster worth keeping must have reached the
        // folder by the time the cache is destroyed.
        PictureCache firstRun(renderer.get(), files.dir(), log, folder);
        firstRun.keepSlowerThan = 1e9; // none is slow
        EXPECT_EQ(shows(firstRun.get({"quick", 100, 100, "red.svg", nullptr, 2}, 64, 64, 64, 64)), 0xFF0000u);
        firstRun.keepSlowerThan = 0; // every one is
        EXPECT_EQ(shows(firstRun.get(big, 256, 256, 256, 256)), 0xFF0000u);
        // Drawn at 600 with a natural size of 256: it passes the threshold of 0 but is not kept,
        // since such sizes are passing ones.
        EXPECT_EQ(shows(firstRun.get(big, 600, 600, 256, 256)), 0xFF0000u) << "a step of a growing tween";
    }
    ASSERT_EQ(filesIn(folder).size(), 1u) << "only the slow one at its natural size";

    // Paint the kept raster blue: the next run shows what the file holds.
    RasterFiles files(folder);
    // The local RasterFiles hides the fixture's member of the same name, hence this->files.
    std::ifstream svg(this->files.path("red.svg"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(svg), std::istreambuf_iterator<char>()};
    // A kept raster is looked up by the SVG's bytes and its size in pixels, not by the picture's
    // name.
    SDL_Surface* raster = files.find(bytes, 256, 256);
    ASSERT_NE(raster, nullptr);
    // Opaque blue as ARGB. Rasterising the SVG again would give red, so blue in the next run
    // proves that the file was loaded.
    SDL_FillRect(raster, nullptr, 0xFF0000FF);
    files.keep(bytes, raster);
    SDL_FreeSurface(raster);
    PictureCache nextRun(renderer.get(), this->files.dir(), log, folder);
    EXPECT_EQ(shows(nextRun.get(big, 256, 256, 256, 256)), 0x0000FFu);
}

TEST_F(Pictures, ASizeNoLongerDrawnGoesAfterItsTimeButThePictureLastDrawnStays) {
    const Texture red{"red", 100, 100, "red.svg", nullptr, 1};
    const Texture blue{"blue", 100, 100, "blue.svg", nullptr, 2};
    // One 8 x 8 raster at four bytes a pixel: 256 bytes.
    const std::size_t natural = 8 * 8 * 4;
    cache.get(blue, 8, 8, 8, 8);          // drawn once, then left standing on screen
    cache.get(red, 200, 200, 8, 8);       // a step of a tween, far larger
    cache.get(red, 8, 8, 8, 8, 0x00FF00); // another tint, drawn once
    for (std::uint64_t frame = 0; frame < PictureCache::UNUSED; ++frame) {
        // The 200 x 200 raster alone takes 160000 bytes, so a total above 768 shows that it has
        // not been dropped yet.
        EXPECT_GT(cache.bytes(), 3 * natural) << "kept for a while, frame " << frame;
        cache.beginFrame();
        cache.get(red, 8, 8, 8, 8); // at rest at its natural size
    }
    for (std::uint64_t frame = 0; frame < PictureCache::UNUSED; ++frame) {
        cache.beginFrame();
        cache.get(red, 8, 8, 8, 8);
    }
    // Blue and the green tint have gone unrequested for twice UNUSED frames and stay, as each is
    // the last raster of its picture and tint. Red's large one goes because red has since been
    // drawn at another size.
    EXPECT_EQ(cache.bytes(), 3 * natural) << "red at rest, blue still standing, the other tint's last";
    EXPECT_EQ(shows(cache.get(blue, 8, 8, 8, 8)), 0x0000FFu);
    const std::size_t made = cache.rasterised();
    cache.get(red, 8, 8, 8, 8, 0x00FF00);
    EXPECT_EQ(cache.rasterised(), made) << "not made again";
}

TEST_F(Pictures, ASlowRasterIsWrittenAfterTheFrameThatNeedsItNotDuringIt) {
    const std::string folder = files.path("rasters");
    PictureCache run(renderer.get(), files.dir(), log, folder);
    // With a threshold of 0 both rasters below count as slow, so two are waiting when the frame
    // ends.
    run.keepSlowerThan = 0;
    run.beginFrame();
    EXPECT_EQ(shows(run.get({"slow", 100, 100, "red.svg", nullptr, 1}, 64, 64, 64, 64)), 0xFF0000u);
    EXPECT_EQ(shows(run.get({"slower", 100, 100, "blue.svg", nullptr, 2}, 64, 64, 64, 64)), 0x0000FFu);
    EXPECT_TRUE(filesIn(folder).empty()) << "nothing written in the frame";
    // Each start of a frame writes one waiting raster, which spreads the cost of writing over
    // several frames.
    run.beginFrame();
    EXPECT_EQ(filesIn(folder).size(), 1u) << "one a frame";
    run.beginFrame();
    EXPECT_EQ(filesIn(folder).size(), 2u);
}

TEST_F(Pictures, APictureSettledAtALargeSizeKeepsNoLargerRasterItWasDrawnFromBefore) {
    const Texture red{"red", 100, 100, "red.svg", nullptr, 1};
    cache.get(red, 8, 8, 8, 8); // at its natural size first, then grown
    // 100 is not a multiple of 8, so no step of bucket() equals it. The growing picture is first
    // drawn from a larger step's raster and gets one of exactly 100 after holding that size for
    // STEADY frames.
    for (int frame = 0; frame < PictureCache::STEADY; ++frame) {
        cache.beginFrame();
        EXPECT_EQ(shows(cache.get(red, 100, 100, 8, 8)), 0xFF0000u);
    }
    EXPECT_EQ(cache.rasterised(), 3u) << "natural, a step's size, then the size it settled at";
    EXPECT_EQ(cache.bytes(), std::size_t{100} * 100 * 4 + 8 * 8 * 4) << "the step's raster went";
}

TEST_F(Pictures, APictureDrawnLargeFromTheStartIsMadeOnceAtThatSize) {
    const Texture red{"red", 100, 100, "red.svg", nullptr, 1};
    for (int frame = 0; frame <= PictureCache::STEADY; ++frame) {
        cache.beginFrame();
        // Nothing smaller was drawn before, so this is not taken for growth: the first raster
        // already has the exact size, and the later frames use it again.
        const PictureCache::Picture p = cache.get(red, 100, 100, 8, 8);
        EXPECT_EQ(p.width, 100);
    }
    EXPECT_EQ(cache.rasterised(), 1u);
    const PictureCache::Picture tinted = cache.get(red, 100, 100, 8, 8, 0x808080);
    EXPECT_EQ(tinted.width, 100) << "the first in its tint too";
}

} // namespace
