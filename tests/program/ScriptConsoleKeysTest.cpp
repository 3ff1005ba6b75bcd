// The script's keys with modifiers, the window's quit key and the gamepad's buttons.
#include "program/ScriptConsole.h"

#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace glint;

namespace {

// Records what reaches the run time, with the frame it came in.
class Watcher : public Component {
public:
    // Only the keys and buttons listed here are noted. Within a frame the order is fixed, keys
    // first and then `pad` before `held` for each button, and the expected lists depend on it.
    void update() override {
        const std::string at = "@" + std::to_string(runtime().frame());
        for (const char* key : {"q", "ctrl+q", "shift+tab", "ctrl+alt+shift+x"})
            if (runtime().keyPressed(key))
                events.push_back(std::string(key) + at);
        for (const char* button : {"a", "start", "left"}) {
            if (runtime().padPressed(button))
                events.push_back(std::string("pad ") + button + at);
            if (runtime().padHeld(button))
                events.push_back(std::string("held ") + button + at);
        }
    }
    void onApplicationQuit() override { events.push_back("quit"); }
    std::vector<std::string> events;
};

struct ScriptKeys : ::testing::Test {
    Runtime rt;
    std::ostringstream out;
    // Must stay below `rt`: members are initialised in the order they are declared, and this one
    // is made from the run time.
    Watcher* watcher = &rt.create("Watcher").add<Watcher>();

    // Each call makes a new console on the same run time, so frame numbers, events and output
    // carry on from an earlier call.
    std::string run(const std::string& script) {
        ScriptConsole console(rt, out, {});
        std::istringstream in(script);
        code = console.run(in);
        return out.str();
    }
    // Neither of the codes the tests expect, 0 and 2, so a run that never set it cannot pass.
    int code = -1;
};

} // namespace

// Modifiers come out once each, in the order ctrl, alt, shift. A plus sign is the key itself when
// nothing follows it but a separator stands before it: "ctrl++" is ctrl with +, while "ctrl+"
// names no key.
TEST(ScriptParse, KeysTakeModifiersInAnyOrderAndPadTakesTheGamesButtons) {
    const struct {
        const char* line;
        const char* name; // "" for an error
    } cases[] = {
        {"key ctrl+q", "ctrl+q"},
        {"key Shift+Tab", "shift+tab"},
        {"key shift+ctrl+alt+x", "ctrl+alt+shift+x"},
        {"key ctrl+ctrl+a", "ctrl+a"},
        {"key +", "+"},
        {"key ctrl++", "ctrl++"},
        {"key keypad_+", "keypad_+"},
        {"key super+a", ""}, // no modifier of the window's
        {"key ctrl+", ""},
        {"key ctrl+frob", ""},
        {"pad a", "a"},
        {"pad start", "start"},
        {"pad left", "left"},
        {"pad x", ""},
        {"pad A", ""},
        {"pad", ""},
        {"pad a b", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto command = ScriptConsole::parse(c.line, error);
        if (*c.name == '\0') {
            EXPECT_FALSE(command.has_value()) << c.line;
            EXPECT_FALSE(error.empty()) << c.line;
            continue;
        }
        // Stops the test here, because the next line reads through the optional.
        ASSERT_TRUE(command.has_value()) << c.line << ": " << error;
        EXPECT_EQ(command->name, c.name) << c.line;
    }
}

TEST_F(ScriptKeys, AKeyWithModifiersReachesTheGameByItsFullName) {
    run("key shift+tab\nkey Q\nkey x+ctrl\n");
    // Steps before the bad line have already run, one frame each, and the quit step still follows
    // the error. Capital Q arrives as q, whereas the parser refuses "pad A".
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"shift+tab@1", "q@2", "quit"}));
    EXPECT_EQ(code, 2) << "x+ctrl is no key";
}

TEST_F(ScriptKeys, CtrlQIsTheQuitStepAndEndsTheRun) {
    run("key q\nkey ctrl+q\nkey q\nwait 1\n");
    // The watcher looks for ctrl+q too, yet no such press is noted: the step quits without running
    // a frame, so the count stays at 1.
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"q@1", "quit"}));
    EXPECT_EQ(rt.frame(), 1u) << "nothing runs after it";
    EXPECT_EQ(code, 0);
}

TEST_F(ScriptKeys, APadButtonIsDownForOneFrameAndUpForTheNext) {
    run("pad a\npad left\n");
    // A pad step takes two frames, down in the first and up in the second: `a` is down in frame 1,
    // nothing is noted in frame 2, and `left` comes in frame 3.
    EXPECT_EQ(watcher->events,
              (std::vector<std::string>{"pad a@1", "held a@1", "pad left@3", "held left@3", "quit"}));
}
