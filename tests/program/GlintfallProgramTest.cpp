/*
 * Starts the built program through a shell and judges it by exit code, standard output and
 * standard error alone. Program::run() pastes flags, a prefix command and redirections into one
 * command line, feeds a script through standard input and returns the code with the output.
 * Standard error lands in a file that the next run overwrites, so errors() has to be called before
 * another run. Errors inside a script are expected on standard output, in order with the replies,
 * and the script goes on; bad flags are reported on standard error. The tests expect 2 for bad
 * flags, input or script lines and 1 when the display or standard output fails.
 */
#include "program/ProgramFixture.h"
#include "support/Shell.h"
// The glintfall program from the outside: its flags, exit codes and headless runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int code;
    std::string out;
};

struct Program : glint::test::ProgramFixture {

    // Runs the program with `args` (shell words), after `prefix` (a command such as env); standard output
    // is kept, errors go to `err.txt`. The saved data goes to the test's own `data` folder.
    Result run(const std::string& args, const std::string& script = "", const std::string& prefix = "") {
        // Nothing is quoted, so callers can put redirections such as `>/dev/full` into `args` and
        // whole shell commands into `prefix`. In return, paths must hold no spaces or other
        // characters the shell acts on.
        std::string command = "XDG_DATA_HOME=" + (dir / "data").string() + " " + prefix + " " + PROGRAM +
                              offline() + " " + args + " 2>" + (dir / "err.txt").string();
        // With no script, standard input is left to the redirections in `args`, such as `<&-`. A
        // script's redirection comes last on the line and would win over one given there.
        if (!script.empty()) {
            // The unnamed stream closes at the end of this statement, so the whole script is on
            // disk before the shell opens it.
            std::ofstream(dir / "script.txt") << script;
            command += " <" + (dir / "script.txt").string();
        }
        const auto [code, out] = glint::test::shell(command);
        return {code, out};
    }
    std::string errors() const { return read(dir / "err.txt"); }
    // The names in the test's folder, sorted, but for the files run() itself makes.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (const std::string n = e.path().filename().string();
                n != "err.txt" && n != "script.txt" && n != "data")
                names.push_back(n);
        // A directory iterator gives names in no particular order; sorting lets a test compare the
        // whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The signature is 8 bytes, then come the first chunk's length and type (4 each) and the width and
// height (4 each): 24 in all. Bytes that pass are therefore long enough for pngSize().
bool isPng(const std::string& bytes) {
    return bytes.size() > 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& bytes) {
    // PNG numbers are stored high byte first: 00 00 10 00 builds up as 0, 0, 0x10, 0x1000, which
    // is 4096. Without the cast, a byte of 0x80 or more could be negative as a char and set all
    // the higher bits. Indexing is unchecked, so `bytes` needs at least 24 bytes.
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

TEST_F(Program, HelpVersionAndBadFlags) {
    Result r = run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Usage: glintfall"), std::string::npos);
    r = run("--version");
    EXPECT_EQ(r.code, 0);
    // "glintfall " is 10 characters long, so index 10 is the first of the version. The size is
    // tested before it, which keeps the index in range.
    EXPECT_TRUE(r.out.starts_with("glintfall ") && r.out.size() > 11 && std::isdigit(r.out[10])) << r.out;
    r = run("--frobnicate");
    EXPECT_EQ(r.code, 2);
    // The usage text belongs on standard output only when it was asked for; after a bad flag it
    // goes to standard error.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(errors().find("unknown option '--frobnicate'"), std::string::npos);
    EXPECT_NE(errors().find("Usage: glintfall"), std::string::npos);
}

TEST_F(Program, AHeadlessScriptRepeatsExactly) {
    const std::string script =
        "state\nclick PlayButton\nwait 0.6\nboard\ntap 240 600\nwait 1\nstate\nboard\n";
    // Two runs with the same seed must agree in the whole output, so anything that varies from run
    // to run in `state` or `board` would break this. The third run changes nothing but the seed,
    // to show that the seed has an effect.
    const Result first = run("--headless --seed 7 --screen 600x1000 --script -", script);
    const Result again = run("--headless --seed 7 --screen 600x1000 --script -", script);
    const Result other = run("--headless --seed 8 --screen 600x1000 --script -", script);
    EXPECT_EQ(first.code, 0) << errors();
    EXPECT_TRUE(first.out.starts_with("page=1 ")) << "the game starts on the menu: " << first.out;
    EXPECT_NE(first.out.find("next "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("page=2 "), std::string::npos) << first.out;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out) << "the seed deals the board";
}

TEST_F(Program, ABadLineExitsWithTwoAfterTheRest) {
    const Result r = run("--headless --script -", "state\nfly 3\nstate\n");
    EXPECT_EQ(r.code, 2);
    // The newline inside the pattern ties the two together: the reply of the second `state` must
    // follow the error directly.
    EXPECT_NE(r.out.find("error: unknown command 'fly'\npage="), std::string::npos) << r.out;
}

TEST_F(Program, ScreenshotWritesAPng) {
    const std::string shot = (dir / "shot.png").string();
    const Result r = run("--headless --screen 240x400 --script -", "wait 0.2\nscreenshot " + shot + "\n");
    EXPECT_EQ(r.code, 0) << errors();
    std::ifstream png(shot, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // The first signature byte, 0x89, is not a letter; the name stands in the three after it.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(shot), 2000u) << "a picture, not an empty frame";
}

TEST_F(Program, TheDemoPlaysHeadless) {
    const Result r = run("--headless --demo --seconds 4");
    EXPECT_EQ(r.code, 0) << errors();
    EXPECT_TRUE(r.out.starts_with("page=2 ")) << r.out;
    // The space after the zero makes this match a score of exactly 0; "score=10 " does not contain
    // it.
    EXPECT_EQ(r.out.find("score=0 "), std::string::npos) << "the demo scored: " << r.out;
}

TEST_F(Program, WithNoDisplayTheWindowSaysSoInsteadOfPlayingUnseen) {
    // The variables are removed because a display, or an SDL driver that needs none, would let the
    // window open. If the program played on, `timeout` would end it with code 124, not the 1
    // expected below.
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

// The bound is 86400 seconds, so 86401 is the first whole second past it. "nan" needs a case of
// its own, since it compares false with any bound and would slip through a plain greater-than
// test. A wait that was taken would end in the code 124 of `timeout`, not in 2.
TEST_F(Program, WaitsBeyondADayAreRefused) {
    // Under a time-out: a wait that is taken runs for days.
    for (const char* wait : {"1e12", "1.5e17", "86401", "inf", "nan", "-1"}) {
        SCOPED_TRACE(wait);
        const Result r =
            run("--headless --script -", std::string("wait ") + wait + "\nstate\n", "timeout 20");
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.starts_with("error: wait: ")) << r.out;
        EXPECT_NE(r.out.find("\npage="), std::string::npos) << "the script runs on: " << r.out;
    }
    for (const char* seconds : {"1e9", "86401", "inf", "-1"}) {
        SCOPED_TRACE(seconds);
        const Result r = run(std::string("--headless --seconds ") + seconds, "", "timeout 20");
        EXPECT_EQ(r.code, 2);
        // Unlike a bad `wait`, a bad flag stops the program before it plays, so there is no state
        // line.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(errors().find("--seconds"), std::string::npos) << errors();
    }
    EXPECT_NE(run("--help").out.find("86400"), std::string::npos) << "the bound is stated";
}

// The redirections sit in `args`: `<&-` and `>&-` start the program with that stream closed, and
// /dev/full fails every write for want of space. Trouble with input gives 2, trouble with output
// 1.
TEST_F(Program, UnreadableInputAndUnwritableOutputSayWhyAndFail) {
    struct Case {
        std::string args;
        int code;
        std::string says; // on standard error or, for script errors, standard output
    };
    const std::string folder = dir.string();
    const Case cases[] = {
        {"--script " + folder, 2, "Is a directory"},
        {"--script - <" + folder, 2, "Is a directory"},
        {"--script - <&-", 2, "Bad file descriptor"},
        {"--headless --seconds 0.1 >/dev/full", 1, "No space left on device"},
        {"--headless --seconds 0.1 >&-", 1, "Bad file descriptor"},
        {"--help >/dev/full", 1, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args, "", "timeout 20");
        EXPECT_EQ(r.code, c.code);
        // Both streams are searched together, since the place of the message depends on the kind
        // of error.
        EXPECT_NE((r.out + errors()).find(c.says), std::string::npos) << r.out << errors();
    }
}

TEST_F(Program, AScreenshotThatCannotBeWrittenSaysWhyOnce) {
    struct Case {
        std::string file;
        std::string prefix;
        std::string says;
    };
    // A signal the shell ignores stays ignored in the program it starts, so going over the limit
    // comes back as a failed write instead of ending the process. The last file is refused for its
    // name, which lacks the extension.
    const Case cases[] = {
        {(dir / "no/such/folder/shot.png").string(), "", "No such file or directory"},
        // A file size limit makes the write itself fail (with the signal it sends ignored).
        {(dir / "shot.png").string(), "ulimit -f 1; trap '' XFSZ;", "File too large"},
        {"/dev/full", "", ".png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Result r =
            run("--headless --script -", "wait 0.1\nscreenshot " + c.file + "\nstate\n", c.prefix);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.starts_with("error: screenshot: ")) << r.out;
        // Only the first line is searched, so the reason has to stand in the error itself.
        EXPECT_NE(r.out.substr(0, r.out.find('\n')).find(c.says), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\npage="), std::string::npos) << r.out;
        EXPECT_EQ(errors().find("screenshot"), std::string::npos) << "said once: " << errors();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(entries().empty()) << "no picture, whole or half, is left: " << entries().front();
    }
}

TEST_F(Program, ScreenshotsReplaceASymlinkInsteadOfFollowingIt) {
    std::ofstream(dir / "notes.txt") << "precious";
    std::filesystem::create_symlink(dir / "notes.txt", dir / "shot.png");
    const std::string script = "wait 0.1\nscreenshot " + (dir / "shot.png").string() + "\n";
    Result r = run("--headless --screen 120x200 --script -", script);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(read(dir / "notes.txt") == "precious") << "the link's target is left alone";
    // is_symlink() looks at the name itself without following it, so a link that was written
    // through would still be found here.
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "shot.png"));
    EXPECT_TRUE(isPng(read(dir / "shot.png")));

    // Neither name ends in .png: one is a file that exists, the other would be new. The list below
    // shows that the second was not created either.
    r = run("--headless --script -",
            "screenshot " + (dir / "notes.txt").string() + "\nscreenshot " + (dir / "shot").string() + "\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out.find("error: screenshot: "), 0u) << r.out;
    EXPECT_TRUE(read(dir / "notes.txt") == "precious") << "only .png names are written";
    EXPECT_EQ(entries(), (std::vector<std::string>{"notes.txt", "shot.png"})) << "and no temporary is left";
}

TEST_F(Program, TheScreenSizeIsBoundedAndTheBoundStated) {
    // One side over the limit is enough to be refused, whichever it is. With `--seconds 0` a size
    // that was wrongly accepted would still end at once.
    for (const char* screen : {"4097x800", "480x4097", "16384x16384"}) {
        EXPECT_EQ(run(std::string("--headless --seconds 0 --screen ") + screen).code, 2) << screen;
        EXPECT_NE(errors().find("4096"), std::string::npos) << errors();
    }
    EXPECT_NE(run("--help").out.find("at most 4096"), std::string::npos);
    const std::string shot = (dir / "wide.png").string();
    // Exactly 4096 is allowed, and the picture must come out at that size, not scaled or cut.
    const Result r = run("--headless --screen 4096x64 --script -", "screenshot " + shot + "\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(pngSize(read(shot)), (std::pair<std::uint32_t, std::uint32_t>{4096, 64}));
}

TEST_F(Program, ScriptLinesAreBoundedAndTheirEchoesTamed) {
    // A byte-order mark before the first command, a line far too long, and one with a terminal's escape,
    // a NUL and a quote in it.
    const std::string hostile =
        std::string("fly\x1b]0;owned\x07\x1b[2J") + '\0' + "'" + std::string(500, 'x');
    const std::string script =
        "\xEF\xBB\xBFstate\n" + std::string(100'000, 'y') + "\n" + hostile + "\nstate\n";
    const Result r = run("--headless --script -", script);
    EXPECT_EQ(r.code, 2);
    std::vector<std::string> lines;
    // A line counts only once its newline is found; text after the last newline is dropped.
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_TRUE(lines[0].starts_with("page=")) << "the mark is not part of the command: " << lines[0];
    EXPECT_TRUE(lines[1].starts_with("error: ")) << lines[1];
    EXPECT_NE(lines[1].find("64 KiB"), std::string::npos) << lines[1];
    // Control bytes are echoed as \x and two digits, the quote with a backslash before it, so the
    // echo cannot end its own quotes or steer a terminal.
    EXPECT_TRUE(lines[2].starts_with("error: unknown command 'fly\\x1b]0;owned\\x07\\x1b[2J\\x00\\'xxx"))
        << lines[2];
    EXPECT_TRUE(lines[3].starts_with("page=")) << lines[3];
    for (const std::string& line : lines) {
        // The hostile line alone has more than 500 characters, so its echo must have been cut.
        EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
        // Through the cast, bytes from 0x80 up count as large values; as negative chars they would
        // pass for control characters.
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        })) << line;
    }
}

TEST_F(Program, KeysAreCheckedByName) {
    Result r = run("--headless --script -", "key escape\nkey F11\nkey left_shift\nkey a\nstate\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // The code stays 2 although the script ends by `quit`: an earlier error is not forgotten.
    r = run("--headless --script -", "key frobnicate\nstate\nquit\nfly\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.starts_with("error: key: 'frobnicate' ")) << r.out;
    EXPECT_NE(r.out.find("\npage="), std::string::npos) << "the script runs on after an error";
    EXPECT_EQ(r.out.find("fly"), std::string::npos) << "and ignores what follows quit";
}

} // namespace
