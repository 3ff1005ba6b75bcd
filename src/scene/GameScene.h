#pragma once

#include <cstdint>
#include <vector>

namespace glint {

class Runtime;

// The game's scene content: sorting layers, pictures, sounds and templates, the camera and the sound
// players, the background, and the game page, which starts a game at once.
class GameScene {
public:
    GameScene() = delete;

    // The sample rate of every clip.
    static constexpr int SAMPLE_RATE = 22050;

    // With `withTune` false the looping tune starts out silent: making it takes a quarter of a second,
    // which a window would rather spend after its first frame. setTune hands it over, even while it plays.
    static void build(Runtime& rt, bool withTune = true);
    static void setTune(Runtime& rt, std::vector<std::int16_t> samples);
};

} // namespace glint
