/*
 * Drives ScriptConsole with short scripts against a live Runtime and compares what it prints, the
 * status it returns and the events that components in the scene recorded. The fixture sets up a
 * camera and a Watcher, button() adds touch targets, and run() feeds a script through a new
 * console. Runtime, output buffer and recorded events carry over from one run() to the next within
 * a test, so frame numbers go on counting and text piles up until a test clears it. Later tests
 * bring their own stream buffers to fake a failing output, a failing read and an endless line.
 */
#include "program/ScriptConsole.h"

#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <system_error>

using namespace glint;

namespace {

// Records the touches that reach its object, with the frame they came in.
class Probe : public Component {
public:
    void onTouchBegan() override { events.push_back("began@" + std::to_string(runtime().frame())); }
    void onTouchEnded() override { events.push_back("ended@" + std::to_string(runtime().frame())); }
    std::vector<std::string> events;
};

// Records keys and the application's steps.
class Watcher : public Component {
public:
    void update() override {
        // Checked once per update, so a key that stayed pressed for two frames would leave two
        // entries and fail the tests that expect one.
        if (runtime().keyPressed("escape"))
            events.push_back("escape@" + std::to_string(runtime().frame()));
        if (!runtime().typedText().empty())
            events.push_back("typed '" + runtime().typedText() + "'@" + std::to_string(runtime().frame()));
    }
    void onApplicationPause(bool paused) override { events.push_back(paused ? "pause" : "resume"); }
    void onApplicationQuit() override { events.push_back("quit"); }
    std::vector<std::string> events;
};

// Counts flushes, to see that every command's output leaves at once.
class CountingBuf : public std::stringbuf {
public:
    int syncs = 0;

protected:
    // std::ostream::flush() ends up here, while plain writes only fill the string, so the count is
    // of flushes and not of characters or lines.
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};

struct Console : ::testing::Test {
    Runtime rt{{.screenWidth = 480, .screenHeight = 800}};
    std::ostringstream out;
    ScriptConsole::Hooks hooks;
    Camera* camera = nullptr;
    Watcher* watcher = nullptr;

    void SetUp() override {
        camera = &rt.create("MainCamera").add<Camera>();
        // Half the height of the view in world units: 8 units show the 800 design pixels, which
        // gives the 100 pixels per unit that button() divides by.
        camera->orthographicSize = 4;
        rt.setMainCamera(camera);
        watcher = &rt.create("Watcher").add<Watcher>();
    }
    // A touch area of 40 x 40 design pixels centred on design (x, y).
    Probe& button(const char* name, float x, float y) {
        SceneObject& o = rt.create(name);
        // Design pixels start at the top left with y down, the world at the centre with y up.
        // Design (100, 200) becomes (-1.4, 2), and the 0.4 unit area then covers x 80 to 120 and y
        // 180 to 220.
        o.setPosition({(x - 240) / 100, (400 - y) / 100, 0});
        o.add<TouchArea>(0.4f, 0.4f);
        return o.add<Probe>();
    }
    // Returns everything in `out` so far, not just this script's share, so a test that compares
    // text from a second call clears `out` first. The status goes to `code`, and each call
    // overwrites it.
    std::string run(const std::string& script) {
        ScriptConsole console(rt, out, hooks);
        std::istringstream in(script);
        code = console.run(in);
        return out.str();
    }
    int code = -1;
};

TEST_F(Console, TapHitsTheDesignPixelOnAnyScreen) {
    struct Case {
        int w, h;
        // 0.6 is 480 / 800. The 768 x 1024 screen has an aspect of 0.75, so there the camera's
        // shape and the screen's differ. That case stands last because nothing sets the aspect
        // back.
        float aspect; // 0: the screen's
    };
    // The frame's own shape, a HiDPI one, and a wide screen whose camera is stretched to the frame.
    for (const Case c : {Case{480, 800, 0}, Case{960, 1600, 0}, Case{768, 1024, 0.6f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        rt.setScreenSize(c.w, c.h);
        if (c.aspect > 0)
            camera->setAspect(c.aspect);
        Probe& left = button("Left", 100, 200);
        Probe& right = button("Right", 380, 650);
        // The second tap is 10 pixels off the centre of Right in both directions and still inside
        // it; the third, in the middle of the frame, lies in neither button. Two events each, a
        // beginning and an end, show that no tap reached the wrong one.
        run("tap 100 200\ntap 370 640\ntap 240 400\n");
        EXPECT_EQ(left.events.size(), 2u);
        EXPECT_EQ(right.events.size(), 2u);
        // The next case puts new buttons of the same names in the same places, so the old ones
        // must be gone before its taps.
        left.object().destroy();
        right.object().destroy();
        rt.step();
        out.str("");
    }
}

TEST_F(Console, CommandsTakeTheirFrames) {
    Probe& b = button("B", 100, 100);
    const std::uint64_t start = rt.frame();
    run("wait 1\n");
    EXPECT_EQ(rt.frame() - start, 60u);
    // At 60 frames a second 0.01 s is 0.6 of a frame and rounds to one; 0 takes none, so the total
    // goes from 60 to 61.
    run("wait 0.01\nwait 0\n"); // rounds to whole frames
    EXPECT_EQ(rt.frame() - start, 61u);
    run("tap 100 100\n");
    EXPECT_EQ(rt.frame() - start, 63u);
    EXPECT_EQ(b.events, (std::vector<std::string>{"began@62", "ended@63"}));
    b.events.clear();
    // Press is frame 64, drag 65, the wait of 0.05 s frames 66 to 68 and release 69. The button
    // hears the end although the finger left it, because the touch began there.
    run("press 100 100\ndrag 300 300\nwait 0.05\nrelease 300 300\n");
    EXPECT_EQ(b.events, (std::vector<std::string>{"began@64", "ended@69"}));
}

TEST_F(Console, ClickFindsTheFirstLiveTouchAreaOfThatName) {
    SceneObject& hidden = rt.create("PlayButton");
    // Covers the whole 480 x 800 frame, so if inactive objects counted, this one would take the
    // click in place of the live button.
    hidden.add<TouchArea>(4.8f, 8.0f);
    hidden.setActive(false);
    rt.create("PlayButton"); // no touch area
    Probe& off = button("PlayButton", 50, 50);
    off.object().get<TouchArea>()->enabled = false;
    Probe& live = button("PlayButton", 300, 500);
    const std::string text = run("click PlayButton\nclick MenuBtn\n");
    EXPECT_EQ(live.events.size(), 2u);
    EXPECT_TRUE(off.events.empty());
    EXPECT_EQ(text, "error: no 'MenuBtn'\n");
    EXPECT_EQ(code, 0) << "a missing object is information, not an error";
}

TEST_F(Console, KeysAndApplicationSteps) {
    // The second escape comes after quit and must leave no entry. The single "quit" also shows
    // that reaching a quit command does not lead to another quit step when the run ends.
    run("key escape\nbackground\nforeground\nquit\nkey escape\n");
    const std::uint64_t keyFrame = 1;
    EXPECT_EQ(watcher->events,
              (std::vector<std::string>{"escape@" + std::to_string(keyFrame), "pause", "resume", "quit"}))
        << "nothing runs after quit";
    EXPECT_EQ(code, 0);
}

TEST_F(Console, TypeHandsTheRestOfTheLineToTheKeyboardForOneFrame) {
    // Spaces inside the text stay, those around it and the comment go. Each text is seen in one
    // frame only: the six frames of the wait add no entry.
    run("type Anna 2\ntype  x  # the comment is not typed\nwait 0.1\n");
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"typed 'Anna 2'@1", "typed 'x'@2", "quit"}));
    EXPECT_EQ(code, 0);
}

TEST_F(Console, TheEndOfTheScriptAlsoQuitsOnce) {
    run("wait 0.1\n");
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"quit"}));
}

TEST_F(Console, ProbesPrintWhatTheGameSays) {
    hooks.state = [] { return "page=2 score=150"; };
    // No line end here, yet one is printed; the leaderboard's text below brings its own and gets
    // no second one.
    hooks.prefs = [] { return "a=1\nb=x"; };
    hooks.board = [] { return std::optional<std::string>("..0\n.12\nnext 012"); };
    hooks.leaderboard = [] { return std::optional<std::string>("name ANNA\nstatus PLAYERS 2\n"); };
    EXPECT_EQ(run("state\nprefs\nboard\nleaderboard\n"),
              "page=2 score=150\na=1\nb=x\n..0\n.12\nnext 012\nname ANNA\nstatus PLAYERS 2\n");
    out.str("");
    // An empty optional means there is no board to show and prints an error line, while empty
    // prefs print nothing at all. Neither changes the status from 0.
    hooks.board = [] { return std::optional<std::string>(); };
    hooks.leaderboard = [] { return std::optional<std::string>(); };
    hooks.prefs = [] { return ""; };
    EXPECT_EQ(run("board\nprefs\nleaderboard\n"), "error: no board\nerror: no leaderboard\n");
    EXPECT_EQ(code, 0);
}

TEST_F(Console, ScreenshotHandsTheWholeRestOfTheLineOn) {
    std::string asked;
    hooks.screenshot = [&](const std::string& path, std::string& error) {
        asked = path;
        // Set even when the hook succeeds, so the first run shows that the message is used only
        // when the hook returns false.
        error = "Permission denied";
        return path != "bad.png";
    };
    EXPECT_EQ(run("screenshot /tmp/my shot.png   # the frame\n"), "");
    EXPECT_EQ(asked, "/tmp/my shot.png");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run("screenshot bad.png\n"), "error: screenshot: cannot write 'bad.png': Permission denied\n");
    EXPECT_EQ(code, 2);
}

TEST_F(Console, CommentsAndBlankLinesAreSkipped) {
    button("B", 100, 100);
    EXPECT_EQ(run("# a script\n\n   \nwait 0.5 # half a second\n\t# indented\n"), "");
    EXPECT_EQ(code, 0);
    // Half a second is 30 frames; comments and blank lines take none.
    EXPECT_EQ(rt.frame(), 30u);
}

TEST_F(Console, BadLinesSayErrorAndExitWithTwo) {
    const char* lines[] = {"jump",       "wait",
                           "wait x",     "wait -1",
                           "wait nan",   "wait inf",
                           "wait 1 2",   "tap 1",
                           "tap a b",    "tap 1 2 3",
                           "press",      "drag 1 y",
                           "release",    "key",
                           "key a b",    "screenshot",
                           "click",      "state now",
                           "board 1",    "background 1",
                           "quit now",   "WAIT 1",
                           "wait 86401", "key frob",
                           "key \x01",   "screenshot shot.txt",
                           "type",       "leaderboard 1"};
    for (const char* line : lines) {
        out.str("");
        // With no state hook set, `state` prints "-". Finding it on a line of its own after the
        // error proves the next line still ran, and the status stays 2 although that last command
        // succeeded.
        const std::string text = run(std::string(line) + "\nstate\n");
        EXPECT_EQ(code, 2) << line;
        EXPECT_TRUE(text.starts_with("error: ")) << line << ": " << text;
        EXPECT_NE(text.find("\n-\n"), std::string::npos) << line << ": the run goes on after an error";
    }
}

TEST_F(Console, OutputIsFlushedAfterEveryCommand) {
    CountingBuf buf;
    std::ostream stream(&buf);
    ScriptConsole console(rt, stream, hooks);
    console.execute("state");
    EXPECT_EQ(buf.syncs, 1);
    console.execute("wait 0.1");
    console.execute("nonsense");
    // The wait prints nothing and is flushed all the same: one flush for each of the three
    // commands.
    EXPECT_EQ(buf.syncs, 3);
    EXPECT_EQ(buf.str(), "-\nerror: unknown command 'nonsense'\n");
}

// An output whose writes all fail, as a full disk's.
class FailingBuf : public std::stringbuf {
protected:
    // A sync that returns -1 makes flush() set the stream's badbit, which is how the failure
    // becomes visible to the code that writes.
    int sync() override { return -1; }
};

TEST_F(Console, AnOutputThatFailsEndsTheRunWithTheQuitStep) {
    FailingBuf buf;
    std::ostream stream(&buf);
    ScriptConsole console(rt, stream, hooks);
    std::istringstream in("state\nwait 1\nstate\n");
    console.run(in);
    // The wait alone would have taken 60 frames, so 0 means the run stopped after the first
    // `state`; the quit step itself takes no frame.
    EXPECT_EQ(rt.frame(), 0u) << "nothing runs once nobody hears it";
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"quit"}));
}

TEST_F(Console, AFailedReadSaysWhyAndEndsTheScript) {
    // Reads "state" and then fails as reading a folder does.
    class Folder : public std::streambuf {
    protected:
        int_type underflow() override {
            if (given_)
                throw std::ios_base::failure("read", std::error_code(EISDIR, std::generic_category()));
            given_ = true;
            // Six characters, without the array's closing zero. The next underflow comes once they
            // are used up, so the first command runs before the read fails.
            setg(line_, line_, line_ + 6);
            return 's';
        }

    private:
        char line_[7] = "state\n";
        bool given_ = false;
    } folder;
    std::istream in(&folder);
    ScriptConsole console(rt, out, hooks);
    EXPECT_EQ(console.run(in), 2);
    EXPECT_EQ(out.str(), "-\nerror: cannot read the script: Is a directory\n");
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"quit"}));
}

TEST_F(Console, ALineWithNoEndEndsTheScriptWithAnError) {
    // An input of nothing but one byte, such as /dev/zero; it ends, so that a reader without a bound fails
    // this test instead of hanging it.
    class Endless : public std::streambuf {
    public:
        std::size_t given = 0;

    protected:
        int_type underflow() override {
            // 64 MiB, far above what the console may read, so the limit is reached only by a
            // reader that does not stop by itself.
            if (given >= LIMIT)
                return traits_type::eof();
            given += sizeof chunk_;
            setg(chunk_, chunk_, chunk_ + sizeof chunk_);
            return 0;
        }

    private:
        const std::size_t LIMIT = std::size_t{64} << 20;
        char chunk_[4096] = {};
    } zeros;
    std::istream in(&zeros);
    ScriptConsole console(rt, out, hooks);
    EXPECT_EQ(console.run(in), 2);
    EXPECT_EQ(out.str(), "error: line 1 is longer than 64 KiB and has no end within 1 MiB: the rest of the "
                         "script is not read\n");
    // Input is handed out 4096 bytes at a time and counted when handed out, not when read, so two
    // chunks of slack are allowed.
    EXPECT_LE(zeros.given, ScriptConsole::LONGEST_LINE + ScriptConsole::LONGEST_SKIP + 8192);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"quit"}));
}

TEST_F(Console, EchoesShowInvisibleCharactersAsBytes) {
    const auto escaped = [](const std::string& bytes) {
        static constexpr char HEX[] = "0123456789abcdef";
        std::string out;
        for (const char c : bytes)
            out += std::string("\\x") + HEX[static_cast<unsigned char>(c) >> 4] + HEX[c & 0xF];
        return out;
    };
    struct Case {
        const char* name;
        std::string character; // UTF-8
    };
    const Case cases[] = {
        {"right-to-left override", "\u202E"},
        {"byte-order mark", "\uFEFF"},
        {"zero width space", "\u200B"},
        {"left-to-right mark", "\u200F"},
        {"first strong isolate", "\u2068"},
        {"line separator", "\u2028"},
        {"soft hyphen", "\u00AD"},
        {"language tag", "\U000E0001"},
    };
    for (const Case& c : cases) {
        out.str("");
        run("state\nx" + c.character + "y\n");
        EXPECT_EQ(out.str(), "-\nerror: unknown command 'x" + escaped(c.character) + "y'\n") << c.name;
    }
    out.str("");
    // The euro sign is E2 82 AC and the right-to-left override E2 80 AE, so the choice to escape
    // has to rest on the whole character, not on its first byte or on its being outside ASCII.
    run("caf\u00E9\u20AC\n");
    EXPECT_EQ(out.str(), "error: unknown command 'caf\u00E9\u20AC'\n") << "what shows stays as it is";
}

} // namespace
