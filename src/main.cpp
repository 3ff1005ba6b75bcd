#include "program/CommandLine.h"
#include "program/DescriptorOutput.h"
#include "program/GameApp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A standard stream that was closed would hand its number to the next file opened (a screenshot, the
// saved data), and what is meant for it would land in that file. Each is held open on /dev/null the wrong
// way round, so that using it still fails as it would have, with EBADF.
void holdClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY); // the lowest free number: fd
}

int play(const std::vector<std::string>& args, std::ostream& out) {
    using glint::CommandLine;
    std::string error;
    const std::optional<CommandLine> options = CommandLine::parse(args, error);
    if (!options) {
        std::cerr << "glintfall: " << error << "\n\n" << CommandLine::usage("glintfall");
        return 2;
    }
    if (options->help) {
        out << CommandLine::usage("glintfall");
        return 0;
    }
    if (options->version) {
        out << "glintfall " GLINT_VERSION "\n";
        return 0;
    }
    return glint::GameApp(*options, glint::GameApp::findAssets(GLINT_SOURCE_ASSETS), out, std::cerr).run();
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardStreams();
    // Standard input gets a file buffer of its own, which throws with the reason when a read fails (a
    // folder, a closed descriptor) instead of ending the script as if it were complete.
    std::ios::sync_with_stdio(false);
    glint::DescriptorOutput stdoutBuffer(STDOUT_FILENO);
    std::ostream out(&stdoutBuffer);
    const int code = play(std::vector<std::string>(argv + 1, argv + argc), out);
    out.flush();
    if (stdoutBuffer.error() != 0) {
        std::cerr << "glintfall: cannot write to standard output: " << std::strerror(stdoutBuffer.error())
                  << '\n';
        return 1;
    }
    return code;
}
