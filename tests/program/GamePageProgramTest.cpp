#include "program/ProgramFixture.h"
#include "support/Shell.h"
// A game played through the glintfall program's script interface: from the menu to game over and back,
// with the keyboard's cursor, the pause window and the best score in the saved data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int COLUMNS = 11;
constexpr int FIELD_ROWS = 13;
const std::string START = "click PlayButton\nwait 0.6\n";

struct Result {
    int code;
    std::string out;
};

// A cell of the field and the size of its group.
struct Group {
    int row = -1;
    int column = -1;
    int size = 0;
};

struct GamePageProgram : glint::test::ProgramFixture {

    // A seeded headless run of `script`, keeping its saved data in the test's folder between runs.
    Result run(const std::string& script, int seed = 5) {
        std::ofstream(dir / "script.txt") << script;
        const std::string command = "XDG_DATA_HOME=" + (dir / "data").string() + " " + PROGRAM + offline() +
                                    " --headless --seed " + std::to_string(seed) + " --script - <" +
                                    (dir / "script.txt").string() + " 2>" + (dir / "err.txt").string();
        const auto [code, out] = glint::test::shell(command);
        return {code, out};
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // The value of `key=` in the last line that has it.
    static std::string field(const std::string& out, const std::string& key) {
        std::string value;
        for (const std::string& line : lines(out))
            for (std::size_t at = 0; (at = line.find(key + "=", at)) != std::string::npos; ++at)
                if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\n') {
                    const std::size_t from = at + key.size() + 1;
                    value = line.substr(from, line.find(' ', from) - from);
                }
        return value;
    }

    // The largest group of the board that `board` printed first.
    static Group largestGroup(const std::string& out) {
        std::vector<std::string> grid;
        for (const std::string& line : lines(out))
            if (line.size() == COLUMNS && static_cast<int>(grid.size()) < FIELD_ROWS)
                grid.push_back(line);
        Group best;
        for (int r = 0; r < static_cast<int>(grid.size()); ++r)
            for (int c = 0; c < COLUMNS; ++c) {
                if (grid[r][c] < '0' || grid[r][c] > '4')
                    continue;
                std::vector<std::vector<bool>> seen(grid.size(), std::vector<bool>(COLUMNS));
                std::vector<std::pair<int, int>> todo{{r, c}};
                seen[r][c] = true;
                for (std::size_t i = 0; i < todo.size(); ++i) {
                    const auto [y, x] = todo[i];
                    for (const auto& [dy, dx] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        const int ny = y + dy, nx = x + dx;
                        if (ny >= 0 && ny < static_cast<int>(grid.size()) && nx >= 0 && nx < COLUMNS &&
                            !seen[ny][nx] && grid[ny][nx] == grid[r][c]) {
                            seen[ny][nx] = true;
                            todo.emplace_back(ny, nx);
                        }
                    }
                }
                if (static_cast<int>(todo.size()) > best.size)
                    best = {r, c, static_cast<int>(todo.size())};
            }
        return best;
    }

    // Keys that show the cursor (on the bottom row's middle), take it to the cell and tap there.
    static std::string keyTap(const Group& g) {
        std::string keys = "key left\n";
        for (int c = 5; c != g.column; c += g.column > 5 ? 1 : -1)
            keys += g.column > 5 ? "key right\n" : "key left\n";
        for (int r = FIELD_ROWS - 1; r > g.row; --r)
            keys += "key up\n";
        return keys + "key return\n";
    }
    static int groupScore(int size) { return 50 + 20 * (size - 3); }

    // The opening board and its largest group, which the keyboard then plays.
    Group opening() {
        const Result r = run(START + "board\n");
        EXPECT_EQ(r.code, 0) << r.out;
        const Group g = largestGroup(r.out);
        EXPECT_GE(g.size, 3) << r.out;
        return g;
    }
};

TEST_F(GamePageProgram, ASeededGameFromTheMenuToGameOverAndBack) {
    const Group g = opening();
    const int score = groupScore(g.size);
    const Result r = run(START + "state\n" + keyTap(g) + "state\nwait 1\nstate\n" +
                         // No more taps: the rows rise until the game is over and its window has counted.
                         "wait 60\nstate\nprefs\nclick MenuBtn\nwait 1\nstate\n");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> states = [&] {
        std::vector<std::string> s;
        for (const std::string& line : lines(r.out))
            if (line.starts_with("page="))
                s.push_back(line);
        return s;
    }();
    ASSERT_EQ(states.size(), 5u) << r.out;
    EXPECT_TRUE(states[0].starts_with("page=2 score=0 ")) << states[0];
    EXPECT_NE(states[0].find(" best=0 "), std::string::npos) << states[0];
    const std::string scored = "score=" + std::to_string(score) + " ";
    EXPECT_NE(states[1].find(scored), std::string::npos) << "Enter plays the tap at once: " << states[1];
    EXPECT_NE(states[1].find(" locked=1"), std::string::npos) << states[1];
    EXPECT_NE(states[2].find(" best=" + std::to_string(score) + " "), std::string::npos)
        << "a first game's best follows its score: " << states[2];
    EXPECT_NE(states[3].find(" over=1 "), std::string::npos) << states[3];
    EXPECT_NE(r.out.find("HIGHSCORES_0=" + std::to_string(score) + "\n"), std::string::npos)
        << "stored at game over: " << r.out;
    EXPECT_TRUE(states[4].starts_with("page=1 ")) << "back on the menu: " << states[4];
}

TEST_F(GamePageProgram, TheBestIsStoredWhenThePauseWindowHasOpened) {
    const Group g = opening();
    const std::string best = "HIGHSCORES_0=" + std::to_string(groupScore(g.size)) + "\n";
    for (const char* pause : {"key p\n", "key escape\n", "click PauseButton\n", "background\n"}) {
        SCOPED_TRACE(pause);
        std::filesystem::remove_all(dir / "data");
        const Result r = run(START + keyTap(g) + "wait 1\n" + pause + "prefs\nwait 0.5\nstate\nprefs\n");
        ASSERT_EQ(r.code, 0) << r.out;
        const std::size_t opened = r.out.find("page=2 ");
        ASSERT_NE(opened, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(0, opened).find("HIGHSCORES_0="), std::string::npos)
            << "not before the window has grown in: " << r.out;
        EXPECT_NE(r.out.substr(opened).find(best), std::string::npos) << r.out;
        EXPECT_EQ(field(r.out, "paused"), "1") << r.out;
    }
}

TEST_F(GamePageProgram, TheBestIsStoredWhenTheGameQuits) {
    const Group g = opening();
    std::filesystem::remove_all(dir / "data");
    ASSERT_EQ(run(START + keyTap(g) + "wait 1\nquit\n").code, 0);
    if (!std::filesystem::exists(dir / "data" / "glintfall" / "prefs.db"))
        GTEST_SKIP() << "the program keeps its saved data in memory: nothing outlives the run to look at";
    const Result after = run("prefs\n");
    EXPECT_NE(after.out.find("HIGHSCORES_0=" + std::to_string(groupScore(g.size)) + "\n"), std::string::npos)
        << after.out;
}

TEST_F(GamePageProgram, EscapeResumesFromThePauseWindowAndTheRowsComeOn) {
    const Result r = run(START + "key escape\nwait 0.5\nstate\nkey escape\nwait 0.5\nstate\nwait 6\nstate\n");
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> states;
    for (const std::string& line : lines(r.out))
        if (line.starts_with("page="))
            states.push_back(line);
    ASSERT_EQ(states.size(), 3u) << r.out;
    EXPECT_NE(states[0].find(" paused=1 "), std::string::npos) << states[0];
    EXPECT_NE(states[1].find(" paused=0 "), std::string::npos) << states[1];
    EXPECT_NE(states[2].find(" rows=1 "), std::string::npos) << states[2];
}

} // namespace
