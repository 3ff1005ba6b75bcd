#pragma once

namespace glint {

class Runtime;

// The game's scene content: sorting layers, pictures, sounds and templates, the camera and the sound
// players, the background, and the game page, which starts a game at once.
class GameScene {
public:
    GameScene() = delete;

    static void build(Runtime& rt);
};

} // namespace glint
