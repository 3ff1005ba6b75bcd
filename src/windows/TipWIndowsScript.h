#pragma once

#include "runtime/ObjectRef.h"
#include "runtime/Params.h"
#include "windows/WindowsBase.h"

#include <vector>

namespace glint {

struct Template;

// A speech bubble with an arrow pointing at a spot of the screen: the bubble's middle stretches to the
// tip's rows of text, and the bubble goes below the arrow, or above it when there is no room below. It has
// no entrance and no buttons of its own.
class TipWIndowsScript : public WindowsBase {
public:
    // Set in the window's template.
    ObjectRef TipInfo;
    ObjectRef CloseButton;
    ObjectRef Top_BG;
    ObjectRef Center_BG;
    ObjectRef Buttom_BG;
    // One content template and one row count per tip number.
    std::vector<const Template*> Tip_link;
    std::vector<int> Tip_row;
    const Template* Arrow_link = nullptr;
    ObjectRef Arrow_Obj;

    // Heights, design px.
    float top_height = 24;
    float center_height = 24;
    float buttom_height = 24;
    float row_height = 26;
    float arrow_height = 55;

    // Para: "N" the tip number, "x" and "y" the pointed-at spot in world units.
    void init(const ParamsPtr& Para);
    void Dispose();
};

} // namespace glint
