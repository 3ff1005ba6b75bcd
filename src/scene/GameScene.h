#pragma once

#include <string>

namespace glint {

class MainPage;
class Runtime;

// The game's scene content: sorting layers, pictures, sounds and templates, the camera and the sound
// players, the background, and the game controller, which opens the menu on the first frame.
class GameScene {
public:
    GameScene() = delete;

    // The sample rate of every clip.
    static constexpr int SAMPLE_RATE = 22050;

    // The sounds come from the WAV files the build makes in `soundsDir`; with none there (or an empty
    // folder name, as in tests) they are synthesised, which takes a third of a second.
    static void build(Runtime& rt, const std::string& soundsDir = {});
    // For tests, benchmarks and bots: steps a freshly built scene past the menu's start and through the
    // slide to the game page, as a press on the menu's play button does, and gives the page.
    static MainPage* openGame(Runtime& rt);
};

} // namespace glint
