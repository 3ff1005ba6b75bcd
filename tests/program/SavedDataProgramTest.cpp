#include "program/ProgramFixture.h"
#include "support/Shell.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The real program on a data folder of the test's own.
struct SavedData : glint::test::ProgramFixture {
    std::filesystem::path data = dir / "data";

    // Runs a headless script on `folder` and gives standard output; errors go to `err`.
    std::string run(const std::string& script, const std::filesystem::path& folder, int* code = nullptr) {
        std::ofstream(dir / "script.txt") << script;
        const std::string command = PROGRAM + offline() + " --headless --seed 1 --data-dir " +
                                    folder.string() + " --script " + (dir / "script.txt").string() + " 2>" +
                                    (dir / "err.txt").string();
        const glint::test::ShellResult r = glint::test::shell(command);
        if (code)
            *code = r.code;
        return r.out;
    }
    std::string errors() const {
        std::ifstream in(dir / "err.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// A game that scores, then quits: the best score is the one stored at quit.
const std::string SCORE_AND_QUIT = "click PlayButton\nwait 0.6\ntap 240 600\nwait 2\nquit\n";

TEST_F(SavedData, ABestScoreSurvivesARestartAndShowsOnTheHighScorePage) {
    run(SCORE_AND_QUIT, data);
    const std::string out = run("prefs\nclick PlayButton\nwait 0.6\nstate\n", data);
    const std::size_t at = out.find("HIGHSCORES_0=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string best = out.substr(at + 13, out.find('\n', at) - at - 13);
    EXPECT_GT(std::stoi(best), 0);
    EXPECT_NE(out.find("best=" + best + " "), std::string::npos) << "the game page starts from it: " << out;
}

TEST_F(SavedData, ADamagedStoreIsSetAsideAndTheGamePlays) {
    std::filesystem::create_directories(data);
    std::ofstream(data / "prefs.db") << std::string(4096, 'x');
    int code = -1;
    const std::string out = run("click PlayButton\nwait 0.6\nstate\n", data, &code);
    EXPECT_EQ(code, 0) << errors();
    EXPECT_TRUE(out.starts_with("page=2 ")) << out;
    EXPECT_EQ(count(errors(), "was damaged"), 1) << errors();
    int asides = 0;
    for (const auto& e : std::filesystem::directory_iterator(data))
        asides += e.path().filename().string().starts_with("prefs.db.damaged-");
    EXPECT_EQ(asides, 1);
}

TEST_F(SavedData, AFolderThatCannotBeMadePlaysWithoutKeepingAndSaysSoOnce) {
    std::ofstream(dir / "file") << "not a folder";
    int code = -1;
    const std::string out = run(SCORE_AND_QUIT + "", dir / "file" / "data", &code);
    EXPECT_EQ(code, 0) << errors();
    EXPECT_EQ(count(errors(), "the scores will not be kept"), 1) << errors();
}

// A kill right after the best score went to the store loses nothing: every write is committed at once.
TEST_F(SavedData, AKillRightAfterTheBestWasStoredLosesNothing) {
    // Pausing stores the best; the process is then killed without its quit step.
    std::ofstream(dir / "script.txt")
        << "click PlayButton\nwait 0.6\ntap 240 600\nwait 2\nkey p\nwait 0.5\nprefs\n"
           "wait 3600\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::vector<std::string> server =
        offlineArgs(); // made before the fork, as the child may not allocate
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        std::freopen((dir / "err.txt").c_str(), "w", stderr);
        ::execl(PROGRAM.c_str(), PROGRAM.c_str(), "--headless", "--seed", "1", "--data-dir", data.c_str(),
                "--script", (dir / "script.txt").c_str(), server[0].c_str(), server[1].c_str(),
                server[2].c_str(), server[3].c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Read until the paused game has printed its preferences, then kill it.
    std::string printed;
    char buf[512];
    for (ssize_t n;
         printed.find("\nLastTimes=") == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0;)
        printed.append(buf, static_cast<std::size_t>(n));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out[0]);
    const std::size_t at = printed.find("HIGHSCORES_0=");
    ASSERT_NE(at, std::string::npos) << printed;
    const std::string stored = printed.substr(at, printed.find('\n', at) - at);
    EXPECT_NE(run("prefs\n", data).find(stored + "\n"), std::string::npos) << stored;
}

} // namespace
