#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace glint {

class Log;

// Draws the text of glyph textures with SDL2_ttf in the styles of GlyphStyle.
class GlyphPainter {
public:
    explicit GlyphPainter(Log& log);
    GlyphPainter(const GlyphPainter&) = delete;
    GlyphPainter& operator=(const GlyphPainter&) = delete;
    ~GlyphPainter();

    // A width x height ARGB surface with the text fitted and centred in it; the caller frees it. Null when
    // no font can be opened (said once in the log).
    SDL_Surface* paint(std::string_view style, std::string_view text, int width, int height);

private:
    struct Font;
    Font* font(std::string_view file);

    Log& log_;
    bool ttfStarted_ = false;
    bool warnedNoFont_ = false;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts_;
    std::map<std::string, bool, std::less<>> warnedStyles_;
};

} // namespace glint
