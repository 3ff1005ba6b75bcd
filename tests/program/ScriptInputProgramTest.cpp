// Scripts the program cannot take as they come, run by the real binary.
#include "program/ProgramFixture.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ScriptInput = glint::test::ProgramFixture;

TEST_F(ScriptInput, AScriptWithNoLineEndStopsWithAnError) {
    const auto [code, out] = glint::test::shell("timeout 60 " + PROGRAM + " --headless --data-dir " +
                                                (dir / "data").string() + " --script /dev/zero");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out,
              "error: line 1 is longer than 64 KiB and has no end within 1 MiB: the rest of the script is "
              "not read\n");
}

} // namespace
