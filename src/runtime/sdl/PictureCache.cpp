#include "runtime/sdl/PictureCache.h"

#include "runtime/Log.h"
#include "runtime/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

namespace glint {

namespace {
constexpr int MAX_SIZE = 4096;
constexpr std::string_view GLYPH = "glyph:";

bool endsWith(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size())
        return false;
    const std::string_view end = s.substr(s.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Pictures that come in one size: decoded pixels and picture files other than SVG.
bool oneSize(const Texture& texture) {
    const std::string_view src = texture.source;
    return texture.bitmap || endsWith(src, ".png") || endsWith(src, ".jpg") || endsWith(src, ".jpeg");
}

// A copy in the cache's pixel order.
SDL_Surface* fromBitmap(const Bitmap& bitmap) {
    if (!bitmap.valid())
        return nullptr;
    // Only read: the conversion copies.
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bitmap.rgba.data()), bitmap.width,
                                           bitmap.height, 32, bitmap.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* argb = view ? SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(view);
    return argb;
}
} // namespace

PictureCache::PictureCache(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string rasterDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)), log_(log), glyphs_(log),
      rasters_(std::move(rasterDir)) {}

PictureCache::~PictureCache() {
    while (!toKeep_.empty())
        writeKept();
    clear();
}

void PictureCache::writeKept() {
    Kept& k = toKeep_.front();
    rasters_.keep(k.svg, k.raster);
    SDL_FreeSurface(k.raster);
    toKeep_.erase(toKeep_.begin());
}

void PictureCache::clear() {
    for (auto& [name, source] : sources_)
        drop(source);
}

int PictureCache::bucket(float pixels) {
    if (!(pixels > 8))
        return 8;
    const float step = std::ceil(std::log2(pixels) * 4) / 4;
    const int size = static_cast<int>(std::ceil(std::exp2(step) / 8)) * 8;
    return std::min(size, MAX_SIZE);
}

void PictureCache::beginFrame() {
    ++frame_;
    if (!toKeep_.empty())
        writeKept(); // made in an earlier frame, now on screen
    if (frame_ % UNUSED == 0)
        dropUnused();
}

void PictureCache::dropUnused() {
    for (auto& [name, source] : sources_) {
        auto superseded = [&source](const Sized& s) {
            return std::any_of(source.sizes.begin(), source.sizes.end(), [&s](const Sized& other) {
                return other.tint == s.tint && other.lastUse > s.lastUse;
            });
        };
        // The latest of a tint is never dropped, so what superseded an entry is still there after it goes.
        for (std::size_t i = source.sizes.size(); i-- > 0;)
            if (frame_ - source.sizes[i].lastUse >= UNUSED && superseded(source.sizes[i]))
                forget(source, i);
    }
}

void PictureCache::forget(Source& source, std::size_t index) {
    const Picture& p = source.sizes[index].picture;
    bytes_ -= static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
    SDL_DestroyTexture(p.texture);
    source.sizes.erase(source.sizes.begin() + static_cast<std::ptrdiff_t>(index));
}

PictureCache::Picture PictureCache::find(Source& source, int width, int height, std::uint32_t tint) {
    for (Sized& s : source.sizes)
        if (s.width == width && s.height == height && s.tint == tint) {
            s.lastUse = frame_;
            return s.picture;
        }
    return {};
}

PictureCache::Source& PictureCache::sourceOf(const Texture& texture) {
    auto it = sources_.find(texture.name);
    if (it == sources_.end())
        it = sources_.emplace(texture.name, Source{}).first;
    Source& source = it->second;
    // The name now holds another picture: what was made from the old one goes.
    if (source.version != texture.version || source.source != texture.source) {
        drop(source);
        source = Source{};
        source.version = texture.version;
        source.source = texture.source;
    }
    return source;
}

void PictureCache::drop(Source& source) {
    for (Sized& s : source.sizes) {
        bytes_ -= static_cast<std::size_t>(s.picture.width) * static_cast<std::size_t>(s.picture.height) * 4;
        SDL_DestroyTexture(s.picture.texture);
    }
    source.sizes.clear();
}

PictureCache::Picture PictureCache::get(const Texture& texture, float pixelWidth, float pixelHeight,
                                        float naturalWidth, float naturalHeight, std::uint32_t tint) {
    Source& source = sourceOf(texture);
    if (source.failedIn == frame_)
        return {};
    if (tint != WHITE) {
        std::vector<std::uint32_t> tints;
        for (const Sized& s : source.sizes)
            if (s.tint != WHITE && std::find(tints.begin(), tints.end(), s.tint) == tints.end())
                tints.push_back(s.tint);
        if (tints.size() >= MAX_TINTS && std::find(tints.begin(), tints.end(), tint) == tints.end())
            tint = WHITE;
    }
    if (oneSize(texture)) {
        if (Picture p = find(source, 0, 0, tint); p.texture)
            return p;
        return keep(source, 0, 0, make(texture, source, 0, 0, tint)); // kept as 0 x 0
    }

    auto clampSize = [](float f) { return std::clamp(static_cast<int>(std::lround(f)), 1, MAX_SIZE); };
    const int drawnWidth = clampSize(pixelWidth);
    const int drawnHeight = clampSize(pixelHeight);
    if (drawnWidth == source.lastWidth && drawnHeight == source.lastHeight) {
        ++source.streak;
    } else {
        source.lastWidth = drawnWidth;
        source.lastHeight = drawnHeight;
        source.streak = 1;
    }
    if (Picture p = find(source, drawnWidth, drawnHeight, tint); p.texture)
        return p;
    if (source.streak >= STEADY) {
        // Settled at this size: the larger rasters it was drawn from until now go before it is made, so
        // that a large one is not held twice (a blast's sheet is some 5 MiB at each size).
        for (std::size_t i = source.sizes.size(); i-- > 0;) {
            const Sized& s = source.sizes[i];
            if (s.tint == tint && s.lastUse < frame_ && s.width > naturalWidth + 1 &&
                s.height > naturalHeight + 1)
                forget(source, i);
        }
        return keep(source, drawnWidth, drawnHeight, make(texture, source, drawnWidth, drawnHeight, tint));
    }

    int width = clampSize(naturalWidth);
    int height = clampSize(naturalHeight);
    const bool natural = naturalWidth >= 1 && naturalHeight >= 1;
    if (!natural || pixelWidth > naturalWidth * 1.25f || pixelHeight > naturalHeight * 1.25f) {
        // Drawn large from the start (a bomb's blast): most likely at that size throughout, so made at it
        // rather than at a step and then again once it has settled, a second large raster.
        const bool first = std::none_of(source.sizes.begin(), source.sizes.end(),
                                        [tint](const Sized& s) { return s.tint == tint; });
        if (first)
            return keep(source, drawnWidth, drawnHeight,
                        make(texture, source, drawnWidth, drawnHeight, tint));
        const float aspect =
            natural ? naturalWidth / naturalHeight : std::max(pixelWidth, 1.0f) / std::max(pixelHeight, 1.0f);
        height = bucket(std::max(pixelHeight, pixelWidth / aspect));
        width = clampSize(std::ceil(static_cast<float>(height) * aspect));
    }
    if (Picture p = find(source, width, height, tint); p.texture)
        return p;
    const bool atNatural = natural && width == clampSize(naturalWidth) && height == clampSize(naturalHeight);
    return keep(source, width, height, make(texture, source, width, height, tint, atNatural));
}

PictureCache::Picture PictureCache::keep(Source& source, int width, int height, Picture picture) {
    if (!picture.texture)
        return {};
    source.sizes.push_back({width, height, picture.tint, picture, frame_});
    ++rasterised_;
    bytes_ += static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
    if (bytes_ > budget)
        evict();
    return picture;
}

PictureCache::Picture PictureCache::make(const Texture& texture, Source& source, int width, int height,
                                         std::uint32_t tint, bool lasting) {
    const std::string_view src = texture.source;
    SDL_Surface* surface = nullptr;
    bool keepRaster = false; // an SVG slow to rasterise, rasterised now: kept for the next start
    if (texture.bitmap) {
        surface = fromBitmap(*texture.bitmap);
        if (!surface)
            return fail(source, "pictures: \"" + texture.name + "\" holds no valid pixels");
    } else if (src.starts_with(GLYPH)) {
        const std::string_view rest = src.substr(GLYPH.size());
        const std::size_t colon = rest.find(':');
        const std::string_view style = colon == std::string_view::npos ? rest : rest.substr(0, colon);
        const std::string_view text = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
        surface = glyphs_.paint(style, text, width, height);
    } else {
        // A picture under the data folder is named by its absolute path.
        const std::string path =
            src.starts_with('/') ? std::string(src) : assetsDir_ + "/" + std::string(src);
        if (!source.loaded) {
            std::ifstream in(path, std::ios::binary);
            source.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
                source.bytes.clear();
            source.loaded = !source.bytes.empty();
        }
        if (!source.loaded)
            return fail(source, "pictures: cannot read " + path);
        if (lasting)
            surface = rasters_.find(source.bytes, width, height);
        if (!surface) {
            const Uint64 start = SDL_GetPerformanceCounter();
            SDL_RWops* rw = SDL_RWFromConstMem(source.bytes.data(), static_cast<int>(source.bytes.size()));
            surface = width == 0 ? IMG_Load_RW(rw, 0) : IMG_LoadSizedSVG_RW(rw, width, height);
            SDL_RWclose(rw);
            const double took = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                                static_cast<double>(SDL_GetPerformanceFrequency());
            keepRaster = lasting && took >= keepSlowerThan;
        }
        // The SVG keeps its aspect inside width x height; stretch it to exactly that when they differ.
        if (surface && width > 0 && (surface->w != width || surface->h != height)) {
            SDL_Surface* exact =
                SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* argb =
                exact ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            if (argb && SDL_SoftStretchLinear(argb, nullptr, exact, nullptr) == 0) {
                SDL_FreeSurface(surface);
                surface = exact;
                exact = nullptr;
            }
            SDL_FreeSurface(argb);
            SDL_FreeSurface(exact);
        }
        if (!surface)
            source.loaded = false; // perhaps not all there yet: read again next time
    }
    if (!surface)
        return fail(source, "pictures: cannot draw \"" + std::string(src) + "\": " + IMG_GetError());
    // One pixel order for every picture, the window's own, so that software blits take their fast paths.
    // An SVG's raster comes with red and blue the other way round: swapped in place, since a converted copy
    // of a large raster would be one more of its size at once (the texture takes another).
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> pixels{nullptr, SDL_FreeSurface};
    if (surface->format->format == SDL_PIXELFORMAT_ABGR8888) {
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32,
                                                               surface->pitch, SDL_PIXELFORMAT_ARGB8888);
        if (view) {
            for (int y = 0; y < surface->h; ++y) {
                auto* row =
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
                for (int x = 0; x < surface->w; ++x) {
                    const Uint32 p = row[x];
                    row[x] = (p & 0xFF00FF00u) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
                }
            }
            pixels.reset(surface);
            surface = view;
        }
    }
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = argb;
        if (!surface)
            return fail(source, "pictures: cannot convert \"" + texture.name + "\": " + SDL_GetError());
    }
    if (keepRaster)
        if (SDL_Surface* copy = SDL_DuplicateSurface(surface))
            toKeep_.push_back({source.bytes, copy});
    bool opaque = true;
    const Uint32 tr = tint >> 16 & 0xFF;
    const Uint32 tg = tint >> 8 & 0xFF;
    const Uint32 tb = tint & 0xFF;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 p = row[x];
            opaque = opaque && (p >> 24) == 0xFF;
            if (tint != WHITE)
                row[x] = (p & 0xFF000000u) | ((p >> 16 & 0xFF) * tr / 255) << 16 |
                         ((p >> 8 & 0xFF) * tg / 255) << 8 | (p & 0xFF) * tb / 255;
        }
    }
    SDL_UnlockSurface(surface);
    Picture picture{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h, opaque, tint};
    SDL_FreeSurface(surface);
    if (!picture.texture)
        return fail(source, "pictures: cannot upload \"" + texture.name + "\": " + SDL_GetError());
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    // A single pixel is a flat fill however far it is stretched: nearest is the same picture, and software
    // blits it in one pass where linear scaling first stretches it into a buffer the size drawn.
    const bool flat = picture.width == 1 && picture.height == 1;
    SDL_SetTextureScaleMode(picture.texture, flat ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return picture;
}

PictureCache::Picture PictureCache::fail(Source& source, const std::string& why) {
    source.failedIn = frame_;
    if (!source.warned)
        log_.warning(why);
    source.warned = true;
    return {};
}

void PictureCache::evict() {
    // Oldest first, never what this frame has used.
    while (bytes_ > budget) {
        Source* oldestSource = nullptr;
        std::size_t oldestIndex = 0;
        std::uint64_t oldest = frame_;
        for (auto& [name, source] : sources_)
            for (std::size_t i = 0; i < source.sizes.size(); ++i)
                if (source.sizes[i].lastUse < oldest) {
                    oldest = source.sizes[i].lastUse;
                    oldestSource = &source;
                    oldestIndex = i;
                }
        if (!oldestSource)
            return;
        forget(*oldestSource, oldestIndex);
    }
}

} // namespace glint
