/*
 * Plays the program by scripts of `key` and `pad` lines and reads back what its `state` and
 * `prefs` lines report. Most of the cases sit in one table, where each script runs with seed 7 and
 * its state lines are compared field by field. The other two tests start the program several times
 * on one data folder, because what one run stores is what the next must find. The popup test also
 * needs a server that is configured before it starts, then two short runs before the one that is
 * checked.
 */
#include "program/ProgramFixture.h"
#include "program/ScriptRuns.h"
#include "support/ServerProcess.h"
#include "support/Shell.h"
// The game played with the keyboard alone through the program's script interface: every page, window and
// popup by Tab, the arrows, Enter and Escape, N for a new game, Ctrl+Q to quit, and the gamepad's buttons.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using glint::test::ScriptRuns;

// The keys that open the game from the menu: the first Tab shows the focus on PLAY.
const std::string PLAY = "key tab\nkey return\nwait 0.6\n";
// With seed 7 the game is over, and its window has counted, 50 s after it began.
const std::string GAME_OVER = PLAY + "wait 50\n";

// `run` takes `dir` from the base, which is built before the members are.
struct KeyboardProgram : glint::test::ProgramFixture {
    ScriptRuns run{PROGRAM, dir};
};

TEST_F(KeyboardProgram, EveryPageAndWindowIsUsedWithTheKeyboardAlone) {
    // The scripts lean on the menu's Tab order: PLAY first, then help, then best score, so two
    // Tabs and Enter reach page 3 and three reach page 4. The waits give a change of page or
    // window time to finish. After N in the pause window, for example, the state at 0.45 s is
    // still paused=1, and only the one 0.6 s later shows the new game with score 0.
    const struct {
        const char* what;
        // A script that ends in `prefs` is also checked for the stored sound setting.
        std::string script;
        // Per `state` line, in order: what it says, as "key=value ..." fields that must be there.
        std::vector<std::vector<std::string>> states;
    } cases[] = {
        {"the menu: Tab shows PLAY, Enter plays",
         "key tab\nstate\nkey return\nwait 0.6\nstate\n",
         {{"page=1", "focus=PlayButton"}, {"page=2", "paused=0"}}},
        {"the menu: the arrows, and Escape does nothing",
         "key down\nkey down\nkey right\nstate\nkey escape\nwait 0.6\nstate\n",
         {{"page=1", "focus=RankButton"}, {"page=1", "focus=RankButton"}}},
        {"help: its buttons, the next screen's first, then Escape back to the menu",
         "key tab\nkey tab\nkey return\nwait 0.6\nstate\nkey tab\nstate\nkey tab\nstate\nkey escape\nwait "
         "0.6\n"
         "state\n",
         {{"page=3", "focus=PlayButton"},
          {"page=3", "focus=NextButton"},
          {"page=3", "focus=BackButton"},
          {"page=1"}}},
        {"help: BACK pressed with Enter",
         "key tab\nkey tab\nkey return\nwait 0.6\nkey tab\nkey tab\nkey return\nwait 0.6\nstate\n",
         {{"page=1"}}},
        {"best score: Escape back to the menu",
         "key tab\nkey tab\nkey tab\nkey return\nwait 0.6\nstate\nkey escape\nwait 0.6\nstate\n",
         {{"page=4", "focus=PlayButton"}, {"page=1"}}},
        {"best score: Shift+Tab round to the sound button, Enter turns sound off",
         "key tab\nkey tab\nkey tab\nkey return\nwait 0.6\nkey shift+tab\nstate\nkey return\nprefs\n",
         {{"page=4", "focus=SoundButton"}}},
        {"the game: Tab reaches the pause button, Enter pauses, the window takes the focus",
         PLAY + "key tab\nstate\nkey return\nwait 0.5\nstate\n",
         {{"page=2", "focus=PauseButton"}, {"paused=1", "focus=ReumseBtn"}}},
        {"the game: Escape pauses and resumes",
         PLAY + "key escape\nwait 0.5\nstate\nkey escape\nwait 0.5\nstate\n",
         {{"paused=1"}, {"paused=0", "focus=-"}}},
        {"the pause window: MENU by Tab and Enter",
         PLAY + "key p\nwait 0.5\nkey tab\nstate\nkey return\nwait 1\nstate\n",
         {{"paused=1", "focus=MenuBtn"}, {"page=1"}}},
        {"the pause window: N starts a new game",
         PLAY + "key p\nwait 0.5\nkey n\nwait 0.45\nstate\nwait 0.6\nstate\n",
         {{"page=2", "paused=1"}, {"page=2", "paused=0", "score=0", "rows=0"}}},
        {"the game-over window: Escape leads to the menu",
         GAME_OVER + "state\nkey escape\nwait 1\nstate\n",
         {{"over=1", "focus=MenuBtn"}, {"page=1"}}},
        {"the game-over window: MENU by Enter", GAME_OVER + "key return\nwait 1\nstate\n", {{"page=1"}}},
        {"the game-over window: N starts a new game",
         GAME_OVER + "key n\nwait 1\nstate\n",
         {{"page=2", "over=0", "paused=0"}}},
        {"the gamepad: the d-pad, A, Start and B",
         "pad down\npad down\npad up\npad a\nwait 0.6\nstate\npad start\nwait 0.5\nstate\npad b\nwait 0.5\n"
         "state\n",
         {{"page=2"}, {"paused=1", "focus=ReumseBtn"}, {"paused=0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = run(c.script, "--seed 7");
        // No output expected here contains the word, so a mistyped key or command in a script
        // fails the case instead of passing unnoticed.
        EXPECT_EQ(out.find("error"), std::string::npos) << out;
        const auto states = ScriptRuns::states(out);
        // This has to stop the test, because the loop below uses the same index for both lists.
        ASSERT_EQ(states.size(), c.states.size()) << out;
        for (std::size_t i = 0; i < states.size(); ++i)
            for (const std::string& field : c.states[i]) {
                // The field is cut at its first '=': "focus=-" asks for `focus` and expects "-",
                // which stands for no focus.
                const std::size_t eq = field.find('=');
                EXPECT_EQ(ScriptRuns::value(states[i], field.substr(0, eq)), field.substr(eq + 1))
                    << "state " << i << ": " << states[i];
            }
        if (c.script.ends_with("prefs\n")) {
            EXPECT_NE(out.find("SoundOff=1\n"), std::string::npos) << "the choice is kept: " << out;
        }
    }
}

// The first run scores and quits by Ctrl+Q; the second is a new process on the same data folder,
// so it can know the score only from what was stored.
TEST_F(KeyboardProgram, CtrlQStoresTheBestAndEndsTheRun) {
    const std::string data = (dir / "data").string();
    auto play = [&](const std::string& script) {
        // The stream is closed at the end of the statement, before the shell starts the program
        // that reads the file.
        std::ofstream(dir / "script.txt") << script;
        return glint::test::shell(PROGRAM + " --headless --seed 1" + offline() + " --data-dir " + data +
                                  " --script " + (dir / "script.txt").string() + " 2>/dev/null");
    };
    const auto [code, out] = play(PLAY + "tap 240 600\nwait 2\nstate\nkey ctrl+q\nstate\nwait 1\n");
    EXPECT_EQ(code, 0) << out;
    const auto states = ScriptRuns::states(out);
    // The script holds two `state` lines, one on each side of Ctrl+Q. Finding one shows that the
    // rest was not run.
    ASSERT_EQ(states.size(), 1u) << "nothing runs after Ctrl+Q: " << out;
    const std::string score = ScriptRuns::value(states[0], "score");
    // A score of 0 would prove little, as it could not be told from a best that was never stored.
    ASSERT_NE(score, "0") << out;
    // The newline in the pattern keeps a score of 12 from matching a stored 120.
    EXPECT_NE(play("prefs\n").out.find("HIGHSCORES_0=" + score + "\n"), std::string::npos)
        << "the quit step stored the best";
}

// A popup needs the maker's server to name an app to promote: one on loopback does.
TEST_F(KeyboardProgram, APopupIsUsedAndClosedWithTheKeyboard) {
    const std::string server = GLINT_BINARY_DIR "/src/server/glintfall-server";
    std::filesystem::create_directories(dir / "icons");
    // The buffer holds 32 x 32 pixels of 4 bytes, all zero at first. Setting the first and fourth
    // byte of each pixel to 255 gives opaque red, with green and blue left at 0.
    std::vector<unsigned char> red(32 * 32 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    ASSERT_TRUE(stbi_write_png((dir / "icons" / "tile.png").c_str(), 32, 32, 4, red.data(), 32 * 4));
    // The settings are written into the database by separate commands that must succeed before the
    // server is started on the same file.
    for (const char* setting : {"TuiAppId com.example.tile", "TuiIcon tile", "TuiRate 10"})
        ASSERT_EQ(std::system((server + " config set " + setting + " --db " + (dir / "server.db").string() +
                               " >/dev/null")
                                  .c_str()),
                  0);
    // Port 0 lets the system pick a free port for the icons, so the number is known only from the
    // banner the server prints.
    glint::test::ServerProcess process(
        {"--db", (dir / "server.db").string(), "--icons", (dir / "icons").string(), "--icon-port", "0"});
    const std::string marker = "icons also on 127.0.0.1:";
    const std::size_t at = process.banner().find(marker);
    ASSERT_NE(at, std::string::npos) << process.banner();
    // This is the rest of the banner, not just the number. std::stoi() below reads the leading
    // digits and stops at the first other character.
    const std::string icons = process.banner().substr(at + marker.size());
    // The command leaves out offline(), since these runs have to reach the server. All of them
    // share one data folder, which carries the registration and the configuration from run to run.
    auto play = [&](const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const auto r = glint::test::shell(
            PROGRAM + " --headless --seed 4 --data-dir " + (dir / "data").string() +
            " --server http://127.0.0.1:" + std::to_string(std::stoi(icons)) + "/ --server-port " +
            std::to_string(process.port()) + " --script " + (dir / "script.txt").string() + " 2>/dev/null");
        EXPECT_EQ(r.code, 0) << r.out;
        return r.out;
    };
    play("wait 1\nquit\n"); // registers
    play("wait 1\nquit\n"); // reads the configuration
    // With this seed the second visit to the menu offers the app (as the online test finds by clicks).
    const std::string visit = "wait 1\nkey tab\nkey tab\nkey return\nwait 0.7\nkey escape\nwait 1.5\nstate\n";
    // The visit opens help by two Tabs and Enter and comes back with Escape, which makes the
    // second showing of the menu. Its closing `state` is the first of three; the others follow the
    // Tab inside the popup and the Escape that closes it.
    const auto closed =
        ScriptRuns::states(play(visit + "key tab\nstate\nkey escape\nwait 0.5\nstate\nprefs\n"));
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(ScriptRuns::value(closed[0], "focus"), "view") << "the popup takes the focus: " << closed[0];
    EXPECT_EQ(ScriptRuns::value(closed[1], "focus"), "close") << closed[1];
    // Closing must hand the focus back to the page, or the next key would have nothing to act on.
    EXPECT_EQ(ScriptRuns::value(closed[2], "focus"), "PlayButton") << "back on the menu: " << closed[2];
}

} // namespace
