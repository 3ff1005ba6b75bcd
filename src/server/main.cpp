/*
 * Parses the command line into a ServerProgram and runs it; when parsing fails, prints the error
 * and the usage and exits with 2.
 */
#include "server/ServerProgram.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using glint::server::ServerProgram;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<ServerProgram> program = ServerProgram::parse(args, error);
    if (!program) {
        std::cerr << "glintfall-server: " << error << "\n\n" << ServerProgram::usage();
        return 2;
    }
    return program->run(std::cout, std::cerr);
}
