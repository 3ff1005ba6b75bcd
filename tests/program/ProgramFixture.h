#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace glint::test {

// The real program, with a folder of the test's own that goes when the test ends.
struct ProgramFixture : ::testing::Test {
    static inline const std::string PROGRAM = GLINT_BINARY_DIR "/src/glintfall";

    TempDir temp;
    const std::filesystem::path dir = temp.path();

    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << PROGRAM << " is not built"; }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace glint::test
