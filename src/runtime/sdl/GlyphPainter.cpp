#include "runtime/sdl/GlyphPainter.h"

#include "runtime/Log.h"
#include "runtime/sdl/GlyphStyle.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace glint {

namespace {
constexpr std::array<std::string_view, 2> FONT_DIRS{"/usr/share/fonts/", "/usr/local/share/fonts/"};
constexpr std::string_view FALLBACK_FONT = "truetype/dejavu/DejaVuSans-Bold.ttf";
// Metrics are read once at this size and scaled; outlines and hinting are rendered at the real size.
constexpr int METRIC_SIZE = 100;
// The narrowest a text is squeezed to fit its box, as a share of its natural width.
constexpr float MAX_SQUEEZE = 0.7f;

SDL_Colour colourOf(std::uint32_t rgb) {
    return {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
}

// Colours the (white) fill from `top` at the capitals' top row to `bottom` at the baseline.
void applyGradient(SDL_Surface* fill, int capTop, int capHeight, std::uint32_t top, std::uint32_t bottom) {
    SDL_LockSurface(fill);
    const SDL_Colour a = colourOf(top);
    const SDL_Colour b = colourOf(bottom);
    for (int y = 0; y < fill->h; ++y) {
        const float t = std::clamp(
            static_cast<float>(y - capTop) / static_cast<float>(std::max(1, capHeight)), 0.0f, 1.0f);
        auto mix = [t](Uint8 from, Uint8 to) {
            return static_cast<Uint32>(std::lround(from + (to - from) * t));
        };
        const Uint32 rgb = mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(fill->pixels) + y * fill->pitch);
        for (int x = 0; x < fill->w; ++x)
            row[x] = (row[x] & 0xFF000000u) | rgb;
    }
    SDL_UnlockSurface(fill);
}

// Where the pen stands in a rendered text: a first letter that reaches left of its pen widens the surface
// on the left.
int penOffset(TTF_Font* font, const std::string& text) {
    if (text.empty())
        return 0;
    int minx = 0, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(font, static_cast<unsigned char>(text.front()), &minx, &maxx, &miny, &maxy,
                           &advance) != 0)
        return 0;
    return std::max(0, -minx);
}
} // namespace

struct GlyphPainter::Font {
    TTF_Font* ttf = nullptr;
    float capPerPoint = 0;    // height of "H" per point of size
    float ascentPerPoint = 0; // ascent per point of size
    ~Font() {
        if (ttf)
            TTF_CloseFont(ttf);
    }
};

GlyphPainter::GlyphPainter(Log& log) : log_(log) {
    ttfStarted_ = TTF_Init() == 0;
    if (!ttfStarted_)
        log_.warning(std::string("glyphs: cannot start SDL_ttf: ") + TTF_GetError());
}

GlyphPainter::~GlyphPainter() {
    fonts_.clear();
    if (ttfStarted_)
        TTF_Quit();
}

GlyphPainter::Font* GlyphPainter::font(std::string_view file) {
    if (auto it = fonts_.find(file); it != fonts_.end())
        return it->second.get();
    auto font = std::make_unique<Font>();
    for (std::string_view dir : FONT_DIRS) {
        const std::string path = std::string(dir) + std::string(file);
        if ((font->ttf = TTF_OpenFont(path.c_str(), METRIC_SIZE)))
            break;
    }
    if (font->ttf) {
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(font->ttf, 'H', &minx, &maxx, &miny, &maxy, &advance) != 0)
            maxy = TTF_FontAscent(font->ttf) * 7 / 10;
        font->capPerPoint = static_cast<float>(maxy) / METRIC_SIZE;
        font->ascentPerPoint = static_cast<float>(TTF_FontAscent(font->ttf)) / METRIC_SIZE;
    }
    Font* result = font->ttf ? font.get() : nullptr;
    fonts_.emplace(std::string(file), std::move(font));
    return result;
}

SDL_Surface* GlyphPainter::paint(std::string_view styleName, std::string_view text, int width, int height) {
    if (!ttfStarted_ || width < 1 || height < 1)
        return nullptr;
    bool known = true;
    const GlyphStyle& style = GlyphStyle::named(styleName, &known);
    if (!known && !warnedStyles_.contains(styleName)) {
        warnedStyles_.emplace(std::string(styleName), true);
        log_.warning("glyphs: no style \"" + std::string(styleName) + "\"; drawing it as text0");
    }
    Font* f = font(style.font);
    if (!f)
        f = font(FALLBACK_FONT);
    if (!f) {
        if (!warnedNoFont_)
            log_.warning("glyphs: no font found (install fonts-dejavu-core); text is not drawn");
        warnedNoFont_ = true;
        return nullptr;
    }

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas || text.empty())
        return canvas;

    // Capitals and their outline fill capShare of the height. A text too wide for the box is squeezed
    // sideways, so that the letters of a label keep one height; only beyond MAX_SQUEEZE does it shrink.
    const std::string str(text);
    float cap = static_cast<float>(height) * style.capShare / (1 + 2 * style.outlineShare);
    SDL_Surface* fill = nullptr;
    SDL_Surface* rim = nullptr;
    int outline = 1;
    int points = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        points = std::max(1, static_cast<int>(std::lround(cap / f->capPerPoint)));
        outline = std::max(1, static_cast<int>(std::lround(cap * style.outlineShare)));
        TTF_SetFontSize(f->ttf, points);
        TTF_SetFontOutline(f->ttf, 0);
        SDL_FreeSurface(fill);
        fill = TTF_RenderUTF8_Blended(f->ttf, str.c_str(), SDL_Colour{255, 255, 255, 255});
        const float widest = static_cast<float>(width) / MAX_SQUEEZE;
        if (!fill || style.atPen || static_cast<float>(fill->w + 2 * outline) <= widest)
            break;
        cap *= widest / static_cast<float>(fill->w + 2 * outline);
    }
    if (!fill)
        return canvas;
    TTF_SetFontOutline(f->ttf, outline);
    rim = TTF_RenderUTF8_Blended(f->ttf, str.c_str(), colourOf(style.outline));
    TTF_SetFontOutline(f->ttf, 0);

    const int ascent = TTF_FontAscent(f->ttf);
    const int capHeight = static_cast<int>(std::lround(f->capPerPoint * static_cast<float>(points)));
    const int capTop = ascent - capHeight;
    applyGradient(fill, capTop, capHeight, style.top, style.bottom);

    // Drawn at its natural width, then squeezed into the box when wider.
    const int natural = fill->w + 2 * outline;
    SDL_Surface* target =
        natural > width && !style.atPen
            ? SDL_CreateRGBSurfaceWithFormat(0, natural, height, 32, SDL_PIXELFORMAT_ARGB8888)
            : canvas;
    if (!target)
        target = canvas;
    // Centre the capitals, not the font's line box, so that letters and digits sit mid-box; or put the pen
    // one outline in from the left, where the layout expects it whatever the box's width.
    const int fillX = style.atPen ? outline + penOffset(f->ttf, str) : (target->w - fill->w) / 2;
    const int fillY = (height - capHeight) / 2 - capTop;
    if (rim) {
        SDL_SetSurfaceBlendMode(rim, SDL_BLENDMODE_NONE);
        SDL_Rect at{fillX - outline, fillY - outline, rim->w, rim->h};
        SDL_BlitSurface(rim, nullptr, target, &at);
        SDL_FreeSurface(rim);
    }
    SDL_SetSurfaceBlendMode(fill, rim ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect at{fillX, fillY, fill->w, fill->h};
    SDL_BlitSurface(fill, nullptr, target, &at);
    SDL_FreeSurface(fill);
    if (target != canvas) {
        SDL_SoftStretchLinear(target, nullptr, canvas, nullptr);
        SDL_FreeSurface(target);
    }
    return canvas;
}

} // namespace glint
