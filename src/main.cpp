#include "program/CommandLine.h"
#include "program/GameApp.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using glint::CommandLine;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<CommandLine> options = CommandLine::parse(args, error);
    if (!options) {
        std::cerr << "glintfall: " << error << "\n\n" << CommandLine::usage("glintfall");
        return 2;
    }
    if (options->help) {
        std::cout << CommandLine::usage("glintfall");
        return 0;
    }
    if (options->version) {
        std::cout << "glintfall " GLINT_VERSION "\n";
        return 0;
    }
    return glint::GameApp(*options, glint::GameApp::findAssets(GLINT_SOURCE_ASSETS), std::cout, std::cerr)
        .run();
}
