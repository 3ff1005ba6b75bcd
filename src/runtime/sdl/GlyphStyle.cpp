/*
 * Resolves a style name to its row in a fixed table by exact match, handing out a reference into
 * that table, so nothing is copied or freed.
 */
#include "runtime/sdl/GlyphStyle.h"

#include <array>

namespace glint {

namespace {
constexpr std::string_view DEJAVU_BOLD = "truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::string_view COMFORTAA_BOLD = "truetype/comfortaa/Comfortaa-Bold.ttf";

// Order matters for the first row alone: named() falls back to it. Rows that stop after seven
// values leave atPen false, so their text is centred.
constexpr std::array<GlyphStyle, 6> STYLES{{
    {"text0", COMFORTAA_BOLD, 0xFFFFFF, 0xD9CCFF, 0x2A0F52, 0.16f, 0.72f},
    {"text1", COMFORTAA_BOLD, 0xFFF4B0, 0xFF9A1F, 0x4A2200, 0.16f, 0.72f},
    {"letter0", COMFORTAA_BOLD, 0xFFFFFF, 0xD9CCFF, 0x2A0F52, 0.16f, 0.72f, true},
    {"letter1", COMFORTAA_BOLD, 0xFFF4B0, 0xFF9A1F, 0x4A2200, 0.16f, 0.72f, true},
    {"ScoreNum", DEJAVU_BOLD, 0xFFF8DC, 0xFFB020, 0x3D1C00, 0.14f, 0.74f},
    {"GemNum", DEJAVU_BOLD, 0xEFFFFF, 0x48B4FF, 0x0B1F4D, 0.14f, 0.74f},
}};
} // namespace

const GlyphStyle& GlyphStyle::named(std::string_view name, bool* known) {
    for (const GlyphStyle& s : STYLES)
        if (s.name == name) {
            if (known)
                *known = true;
            return s;
        }
    if (known)
        *known = false;
    return STYLES[0];
}

} // namespace glint
