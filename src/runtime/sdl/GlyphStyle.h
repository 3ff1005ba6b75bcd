#pragma once

#include <cstdint>
#include <string_view>

namespace glint {

// How the text of a "glyph:<style>:<text>" texture is drawn. Every style is a free font that Debian
// packages (fonts-dejavu-core, fonts-comfortaa), a vertical gradient from the top of the capitals to the
// baseline, and an outline around it. The text is fitted into the texture's box: capitals (and digits)
// fill `capShare` of its height, outline included; a text too wide for the box is squeezed sideways
// (down to 70 %), then made smaller.
//
//   style      font                 fill (top -> bottom)       outline      used for
//   ScoreNum   DejaVu Sans Bold     cream -> amber             dark brown   score, level and best digits
//   GemNum     DejaVu Sans Bold     ice -> sky blue            navy         gem counter digits
//   text0      Comfortaa Bold       white -> lavender          deep violet  captions
//   text1      Comfortaa Bold       pale gold -> orange        brown        captions and titles
//   letter0    as text0                                                     the bitmap font's glyphs, style 0
//   letter1    as text1                                                     the bitmap font's glyphs, style 1
//
// The letter styles draw one character at its pen position, one outline in from the box's left edge, and
// never squeeze it: the bitmap text lays its glyphs one advance apart, and a pen that is centred in a box of
// whole pixels would stand up to a pixel off on its own for each letter, which leaves some gaps two or
// three pixels wider than others. DejaVu's digits are all one width, so counters do not wobble as they
// count. An unknown style draws as text0.
struct GlyphStyle {
    std::string_view name;
    std::string_view font; // file under a Debian font folder; DejaVu Sans Bold when missing
    std::uint32_t top;     // 0xRRGGBB
    std::uint32_t bottom;
    std::uint32_t outline;
    float outlineShare; // outline width as a share of the cap height
    float capShare;
    bool atPen = false; // placed at the pen, not centred

    // The style of that name; `known` is set to false for a name no style has.
    static const GlyphStyle& named(std::string_view name, bool* known = nullptr);
};

} // namespace glint
