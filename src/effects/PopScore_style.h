#pragma once

#include "display/Sprite.h"
#include "runtime/ObjectRef.h"

namespace glint {

// The score that pops up where the player tapped: it scales in, rises while slowing down, flickers, then
// shrinks away and destroys itself. About 1.2 s in all.
class PopScore_style : public Sprite {
public:
    static const MethodTable& methods();

    PopScore_style();

    void init(int score);
    void ScoreShow();
    void updateFrame();
    void Dispose();

    // The label showing the number: a child picture of the score's glyphs.
    ObjectRef Txt;
    int frame = 0;
    float yJian = 0.015f;
    float Jian_add = 0.0004f;
    // The label's own world y, apart from the design y of the sprite.
    float y = 0;
};

} // namespace glint
