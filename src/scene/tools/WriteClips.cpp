// Build step: renders every clip of the game into <folder>/<name>.wav at the scene's sample rate, so that
// the game loads its sounds instead of synthesising them at each start.
//
// Usage: glint_clips <folder>
#include "scene/ClipSynth.h"
#include "scene/GameScene.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glint_clips <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "glint_clips: cannot make " << folder << ": " << ec.message() << '\n';
        return 1;
    }
    for (const std::string& name : glint::ClipSynth::clipNames()) {
        if (!glint::ClipSynth::save(name, glint::GameScene::SAMPLE_RATE, folder)) {
            std::cerr << "glint_clips: cannot write " << folder << '/' << name << ".wav\n";
            return 1;
        }
    }
    return 0;
}
