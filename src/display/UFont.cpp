/*
 * Turns a text into a row of glyph objects and centres the row on the parent. init first maps the
 * characters to codes, then SetFont places one glyph per code while Width carries the running x
 * from one call to the next. The glyphs are children of this object, so the final move of the
 * object shifts the whole row.
 */
#include "display/UFont.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <vector>

namespace glint {

namespace {
// The length of the UTF-8 character that starts with `lead`, so that a letter outside the set is
// reported once, not once per byte.
std::size_t charLength(unsigned char lead) {
    // The tests run from the highest lead byte down: 0xE2 fails the first, passes the second and
    // gives 3.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

void UFont::init(int style, std::string_view Txt, const std::string& sortName, int sortId) {
    Sytle = style;
    std::vector<int> codes;
    for (std::size_t i = 0; i < Txt.size();) {
        const std::size_t length = charLength(static_cast<unsigned char>(Txt[i]));
        // Letters and digits are single bytes, so a longer character can't be in the set and is
        // not searched for.
        const std::size_t at = length == 1 ? Font_String.find(upper(Txt[i])) : std::string_view::npos;
        if (at == std::string_view::npos)
            runtime().log().info("ERROR========== CHAR NO FIND!!!");
        else
            codes.push_back(static_cast<int>(at));
        // A character cut off at the end may carry i past the text; the loop condition still ends
        // the loop.
        i += length;
    }
    Width = 0;
    SortName = sortName;
    SortId = sortId;
    const int count = static_cast<int>(codes.size());
    for (int i = 0; i < count; ++i)
        SetFont(codes[static_cast<std::size_t>(i)], i);

    SceneObject* parent = object().parent();
    const Vec3 anchor = parent ? parent->position() : Vec3{};
    object().setPosition({anchor.x - Width * 0.5f, anchor.y, anchor.z});
}

void UFont::SetFont(int Num, int Index) {
    // The blank's code is one past the last index of the glyph and size arrays, so it must return
    // before either is read.
    if (Num == blank_Num) {
        Width += Blank_width;
        return;
    }
    const float x = getpositionX(Num, Index);
    const Template* glyph = (Sytle == 0 ? Fonts : Fonts1)[static_cast<std::size_t>(Num)];
    if (!glyph)
        return;
    SceneObject& o = runtime().instantiate(*glyph, &object());
    const Vec3 origin = object().position();
    o.setPosition({origin.x + x, origin.y, o.position().z});
    if (Scale != 1)
        o.setLocalScale({Scale, Scale, Scale});
    // An empty SortName leaves the template's own layer and order in place.
    if (!SortName.empty()) {
        // The picture may sit on the glyph's object or on a child of it that places the ink.
        auto sort = [this](SceneObject& holder) {
            if (auto* renderer = holder.get<PictureRenderer>()) {
                renderer->sortingLayer = SortName;
                renderer->order = SortId;
            }
        };
        sort(o);
        for (const auto& child : o.children())
            sort(*child);
    }
}

float UFont::getpositionX(int Num, int Index) {
    const float s = (Sytle == 0 ? Sizes : Sizes1)[static_cast<std::size_t>(Num)] * Scale;
    // The first glyph is moved in by half its advance so that its left edge is at x 0. Later ones
    // are centred on Width, which the previous glyph left one full advance past its own centre.
    // With advances of 0.2 the centres are 0.1, 0.3 and 0.5.
    const float centre = Index == 0 ? s * 0.5f : Width;
    Width = centre + s;
    return centre;
}

} // namespace glint
