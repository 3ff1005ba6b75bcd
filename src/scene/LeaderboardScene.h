#pragma once

namespace glint {

class Runtime;

// The leaderboard window's scene content: the template "LeaderboardWins_link" (a veil over the page, the
// tall panel with its title, the back button and the name field, and the anchors of the texts and the
// two tables' cells), all on the window's own drawing layer.
class LeaderboardScene {
public:
    LeaderboardScene() = delete;

    // Needs the font of PageScene::registerCommon and the page icons.
    static void registerTemplates(Runtime& rt);
};

} // namespace glint
