#pragma once

#include "runtime/sdl/GlyphPainter.h"
#include "runtime/sdl/RasterFiles.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace glint {

class Log;
struct Texture;

// The pixels of the scene's textures for one renderer, made on first use and kept, by texture name until
// the name is given another picture (Texture::version). A texture's pixels are decoded ones it carries, or
// come from its source: an SVG file under the assets folder, rasterised at the size it is drawn, a PNG or
// JPEG file there, a picture file named by its absolute path (under the data folder), or
// "glyph:<style>:<text>" (see GlyphStyle). A picture that cannot be read or drawn (a download that has not
// finished) is tried again when it is asked for in a later frame.
//
// A picture is rasterised once at its natural size, the texture's design size in output pixels: what it
// covers at scale 1, so that it is sharp and copied without scaling there. Drawn smaller (a shrinking
// tween, a filling progress bar) it is scaled down from that raster; drawn more than a quarter larger it
// gets a raster of its own in steps of about 19 %, so that a growing tween rasterises a handful of sizes
// rather than one per frame, or of exactly the size drawn when it is drawn that large from the start. A
// picture drawn at one size other than its natural one for STEADY requests in a row (an explosion drawn
// larger than its sheet's design size) gets a raster of exactly that size. Sizes no longer drawn are dropped
// after a second or so, and the least recently used rasters beyond a memory budget.
class PictureCache {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool opaque = false;        // every pixel fully opaque: may be copied without blending
        std::uint32_t tint = WHITE; // colour (0xRRGGBB) already multiplied into the pixels
    };
    static constexpr std::uint32_t WHITE = 0xFFFFFF;

    // SVG rasters at their natural size that took longer than keepSlowerThan to make are kept in
    // `rasterDir` for the next run (see RasterFiles); none with it empty. They are written one a frame from
    // the next frame on, so that writing them does not hold up the frame that needs them (the first one,
    // at a start), and the rest when the cache goes.
    PictureCache(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string rasterDir = {});
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    ~PictureCache();

    // The picture of `texture` drawn over pixelWidth x pixelHeight output pixels (the whole picture, not a
    // sheet cell), whose natural size is naturalWidth x naturalHeight, tinted `tint` (0xRRGGBB). Tints are
    // multiplied into the raster, since software blits that modulate are several times slower; a source
    // seen in more than MAX_TINTS tints gets the rest unbaked (Picture::tint says which). Empty when its
    // pixels cannot be read or drawn, which is said once in the log.
    Picture get(const Texture& texture, float pixelWidth, float pixelHeight, float naturalWidth,
                float naturalHeight, std::uint32_t tint = WHITE);
    static constexpr int MAX_TINTS = 8;
    // Call once per drawn frame: ages entries. A raster not drawn for UNUSED frames goes (the steps a
    // tween grew through, an explosion's size once it is over), unless it is the size its picture was
    // last drawn at in that tint: a picture left standing on screen is not drawn again until something
    // changes over it.
    void beginFrame();
    static constexpr std::uint64_t UNUSED = 60;
    // Forgets every texture (after the renderer lost them).
    void clear();

    std::size_t bytes() const { return bytes_; }
    // Pictures made so far, every size counted.
    std::size_t rasterised() const { return rasterised_; }
    std::size_t budget = 24u << 20;
    double keepSlowerThan = 0.0002; // seconds: reading a raster back takes a small part of that

    // The raster height for a picture drawn `pixels` tall, larger than its natural size: steps of about
    // 19 %, multiples of 8 (so that 2 x 2 and 4 x 4 sheets split into whole pixels), at least 8.
    static int bucket(float pixels);
    static constexpr int STEADY = 30;

private:
    struct Sized {
        int width;
        int height;
        std::uint32_t tint;
        Picture picture;
        std::uint64_t lastUse;
    };
    struct Source {
        std::uint64_t version = 0; // of the texture it was made from
        std::string source;
        std::uint64_t failedIn = NEVER; // the frame in which making it last failed
        bool warned = false;
        bool loaded = false;
        std::vector<char> bytes; // file contents, parsed again for each size
        std::vector<Sized> sizes;
        int lastWidth = 0; // the drawn size asked for last, and how many times in a row
        int lastHeight = 0;
        int streak = 0;
    };
    static constexpr std::uint64_t NEVER = ~std::uint64_t{0};
    Source& sourceOf(const Texture& texture);
    void drop(Source& source);
    // `lasting`: at the picture's natural size, as it is drawn at every start (not a step of a tween), so
    // worth keeping on disk.
    Picture make(const Texture& texture, Source& source, int width, int height, std::uint32_t tint,
                 bool lasting = false);
    Picture fail(Source& source, const std::string& why);
    Picture keep(Source& source, int width, int height, Picture picture);
    Picture find(Source& source, int width, int height, std::uint32_t tint);
    void evict();
    void dropUnused();
    void forget(Source& source, std::size_t index);
    void writeKept();

    SDL_Renderer* renderer_;
    std::string assetsDir_;
    Log& log_;
    GlyphPainter glyphs_;
    RasterFiles rasters_;
    struct Kept {
        std::vector<char> svg;
        SDL_Surface* raster;
    };
    std::vector<Kept> toKeep_; // oldest first
    std::map<std::string, Source, std::less<>> sources_;
    std::size_t bytes_ = 0;
    std::size_t rasterised_ = 0;
    std::uint64_t frame_ = 0;
};

} // namespace glint
