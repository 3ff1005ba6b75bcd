// The glintfall program from the outside: its flags, exit codes and headless runs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string PROGRAM = GLINT_BINARY_DIR "/src/glintfall";

struct Result {
    int code;
    std::string out;
};

struct Program : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("glint-program-" + std::to_string(::getpid()));

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << PROGRAM << " is not built";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Runs the program with `args` (shell words), after `prefix` (a command such as env); standard output
    // is kept, errors go to `err.txt`.
    Result run(const std::string& args, const std::string& script = "", const std::string& prefix = "") {
        std::string command = prefix + " " + PROGRAM + " " + args + " 2>" + (dir / "err.txt").string();
        if (!script.empty()) {
            std::ofstream(dir / "script.txt") << script;
            command += " <" + (dir / "script.txt").string();
        }
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
            out.append(buf, n);
        const int status = ::pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }
    std::string errors() const {
        std::ifstream in(dir / "err.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(Program, HelpVersionAndBadFlags) {
    Result r = run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Usage: glintfall"), std::string::npos);
    r = run("--version");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.starts_with("glintfall ") && r.out.size() > 11 && std::isdigit(r.out[10])) << r.out;
    r = run("--frobnicate");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(errors().find("unknown option '--frobnicate'"), std::string::npos);
    EXPECT_NE(errors().find("Usage: glintfall"), std::string::npos);
}

TEST_F(Program, AHeadlessScriptRepeatsExactly) {
    const std::string script = "wait 0.5\nboard\ntap 240 600\nwait 1\nstate\nboard\n";
    const Result first = run("--headless --seed 7 --screen 600x1000 --script -", script);
    const Result again = run("--headless --seed 7 --screen 600x1000 --script -", script);
    const Result other = run("--headless --seed 8 --screen 600x1000 --script -", script);
    EXPECT_EQ(first.code, 0) << errors();
    EXPECT_NE(first.out.find("next "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("page=2 "), std::string::npos) << first.out;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out) << "the seed deals the board";
}

TEST_F(Program, ABadLineExitsWithTwoAfterTheRest) {
    const Result r = run("--headless --script -", "state\nfly 3\nstate\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("error: unknown command 'fly'\npage="), std::string::npos) << r.out;
}

TEST_F(Program, ScreenshotWritesAPng) {
    const std::string shot = (dir / "shot.png").string();
    const Result r = run("--headless --screen 240x400 --script -", "wait 0.2\nscreenshot " + shot + "\n");
    EXPECT_EQ(r.code, 0) << errors();
    std::ifstream png(shot, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(shot), 2000u) << "a picture, not an empty frame";
}

TEST_F(Program, TheDemoPlaysHeadless) {
    const Result r = run("--headless --demo --seconds 4");
    EXPECT_EQ(r.code, 0) << errors();
    EXPECT_TRUE(r.out.starts_with("page=2 ")) << r.out;
    EXPECT_EQ(r.out.find("score=0 "), std::string::npos) << "the demo scored: " << r.out;
}

TEST_F(Program, WithNoDisplayTheWindowSaysSoInsteadOfPlayingUnseen) {
    const Result r = run("", "", "timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(errors().find("no display"), std::string::npos) << errors();
    EXPECT_NE(errors().find("--headless --demo"), std::string::npos) << errors();
}

TEST_F(Program, AMissingScriptFileIsABadArgument) {
    const Result r = run("--script " + (dir / "none.txt").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(errors().find("cannot read the script"), std::string::npos);
}

} // namespace
