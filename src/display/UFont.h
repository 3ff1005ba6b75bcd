#pragma once

#include "runtime/Component.h"

#include <array>
#include <string>
#include <string_view>

namespace glint {

struct Template;

// A short label of capital letters, digits and blanks, one glyph object per character, centred on the
// object it is made a child of. The scene gives each style a glyph template and an advance (world units)
// per character code; a character's code is its position in Font_String.
class UFont : public Component {
public:
    static constexpr std::string_view Font_String = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    static constexpr int blank_Num = 36;

    std::array<const Template*, blank_Num> Fonts{};
    std::array<float, blank_Num> Sizes{};
    std::array<const Template*, blank_Num> Fonts1{};
    std::array<float, blank_Num> Sizes1{};
    float Blank_width = 0.12f;
    std::string SortName;
    int SortId = 0;
    int Sytle = 0;
    float Width = 0;
    float Scale = 1;

    // Lays out Txt in upper case with the glyphs of style Sytle (0, or anything else for style 1), on the
    // drawing layer SortName at order SortId (the templates' own when SortName is empty). Characters
    // outside the set are left out, with a log line each. Call once, after making the object a child of
    // the object to centre on and setting Scale.
    void init(int Sytle, std::string_view Txt, const std::string& SortName, int SortId);

private:
    void SetFont(int Num, int Index);
    // The x of the centre of the glyph of code Num at position Index, from the text object's x.
    float getpositionX(int Num, int Index);
};

} // namespace glint
