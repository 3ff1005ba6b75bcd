// libFuzzer: any bytes through the script's line reader and parser. A line stays within its bound, an
// error is one short line of printable text, and a command that parses is within range.
#include "program/ScriptConsole.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using glint::ScriptConsole;

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

bool printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    std::string error;
    bool whole = true;
    while (ScriptConsole::readLine(in, line, whole)) {
        require(line.size() <= ScriptConsole::LONGEST_LINE);
        require(line.find('\n') == std::string::npos);
        const auto command = ScriptConsole::parse(line, error);
        require(!command || error.empty());
        require(error.size() < 200 && printable(error));
        if (!command)
            continue;
        require(command->seconds >= 0 && command->seconds <= ScriptConsole::LONGEST_WAIT);
        require(std::isfinite(command->x) && std::isfinite(command->y));
        if (command->kind == ScriptConsole::Command::Kind::Screenshot)
            require(command->name.ends_with(".png"));
        if (command->kind == ScriptConsole::Command::Kind::Key)
            require(!command->name.empty() && printable(command->name));
    }
    return 0;
}
