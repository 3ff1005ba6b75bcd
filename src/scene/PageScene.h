#pragma once

namespace glint {

class Runtime;

// The scene content of the menu, help and high-score pages: their pictures, the bitmap font and the digit
// counters they use, the popup, and the three page templates.
class PageScene {
public:
    PageScene() = delete;

    // The step from one counter digit to the next, world units, at scale 1.
    static float digitAdvance();
    // Font and counter templates, used by every page (the game page too).
    static void registerCommon(Runtime& rt);
    // "MenuPage_link", "HelpPage_link" and "HighPage_link".
    static void registerPages(Runtime& rt);
};

} // namespace glint
