#pragma once

namespace glint {

class Runtime;

// The board's scene content: the jewel, bomb and marker pictures, the jewel, timer and holder templates,
// and the game page "MainPage" with its frame, time bar and preview strip.
class BoardScene {
public:
    BoardScene() = delete;

    // The board's pictures.
    static void registerContent(Runtime& rt);
    // "Block" with its pictures and marker, "Timer_link" and "Empty_link".
    static void registerTemplates(Runtime& rt);
    // "MainPage". Needs the templates above and the effects' ("Exp_0".."Exp_4", "BombExplosion",
    // "RowBomb_link", "PopScore_link"); an effect that is missing is not shown.
    static void registerPage(Runtime& rt);
};

} // namespace glint
