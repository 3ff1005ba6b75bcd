#pragma once

#include "display/GameScoreScript.h"
#include "display/Sprite.h"
#include "runtime/Ref.h"

namespace glint {

// The score that pops up where the player tapped: it scales in, rises while slowing down, flickers, then
// shrinks away and destroys itself. About 1.2 s in all.
class PopScore_style : public Sprite {
public:
    static const MethodTable& methods();

    // Shows the whole score at once (it does not count up) and starts the pop-in.
    void init(int score);
    void ScoreShow();
    void updateFrame();
    // Dispose (the sprite's) is called by name when the label has shrunk away.

    // Set on the template: the number display.
    Ref<GameScoreScript> Txt;
    int frame = 0;
    // World units per step, and per step per step.
    float yJian = 0.015f;
    float Jian_add = 0.0004f;
    // The label's own world y, apart from the design y of the sprite.
    float y = 0;
};

} // namespace glint
