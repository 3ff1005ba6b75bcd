#pragma once

namespace glint {

class Runtime;

// The game windows' scene content: the shade behind a window, and the game-over and pause windows and the
// new-record badge as templates "OverWins_link", "Pausewins_link" and "record_link". Every part draws on
// the layer "wins", below the popups and the promotion badge.
class WindowScene {
public:
    WindowScene() = delete;

    // Needs the font and counter templates of PageScene::registerCommon.
    static void registerTemplates(Runtime& rt);
};

} // namespace glint
