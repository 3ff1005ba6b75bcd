#pragma once

#include "support/ClosedPort.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace glint::test {

// The real program, with a folder of the test's own that goes when the test ends.
struct ProgramFixture : ::testing::Test {
    static inline const std::string PROGRAM = GLINT_BINARY_DIR "/src/glintfall";

    // The server settings of a run that starts no server of its own: the tests' closed port, not the
    // default one that a developer's glintfall-server may listen on.
    static std::vector<std::string> offlineArgs() {
        return {"--server", ClosedPort::url(), "--server-port", std::to_string(ClosedPort::number())};
    }
    // The same as shell words, with a space before each.
    static std::string offline() {
        std::string out;
        for (const std::string& word : offlineArgs())
            out += " " + word;
        return out;
    }

    TempDir temp;
    const std::filesystem::path dir = temp.path();

    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << PROGRAM << " is not built"; }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace glint::test
