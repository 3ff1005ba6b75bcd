#pragma once

#include "program/CommandLine.h"

#include <iosfwd>
#include <string>

namespace glint {

class Runtime;

// The program: builds the run time, the back end the command line asks for and the game's scene, then
// runs the window's frame loop, or headless the script or the demo on the frame clock.
class GameApp {
public:
    GameApp(CommandLine options, std::string assetsDir, std::ostream& out, std::ostream& err);

    // The exit code: 0, 1 when the game cannot start, 2 after a bad script line.
    int run();

    // The assets installed beside the program (<prefix>/share/glintfall/assets for <prefix>/bin), else
    // `fallback` (the source tree's, for runs from the build tree).
    static std::string findAssets(const std::string& fallback);

private:
    // The sounds made at build time: installed beside the pictures, else in the build tree.
    std::string soundsDir() const;
    int runWindow();
    int runHeadless();
    // The game's process-wide settings from the command line, and its saved data from the data folder.
    void setUpGame(Runtime& runtime) const;

    CommandLine options_;
    std::string assetsDir_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace glint
