#pragma once

namespace glint {

class Runtime;

// The effects' scene content: the explosion sheets, the sweep band, the stars and the score label, and the
// templates the game page and the effects make them from.
class EffectScene {
public:
    EffectScene() = delete;

    static void registerContent(Runtime& rt);
    // Needs the timer template "Timer_link".
    static void registerTemplates(Runtime& rt);
};

} // namespace glint
