#include "data/StoreFiles.h"
#include "program/ProgramFixture.h"
#include "support/Shell.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The real program on a data folder of the test's own.
struct SavedData : glint::test::ProgramFixture {
    std::filesystem::path data = dir / "data";
    // Put before the program to run it as another user.
    std::string user;

    // Runs the program as an ordinary user from now on: under root, as nobody, since root writes anywhere
    // whatever a file's access says. The test's folder is handed to that user.
    void asOrdinaryUser() {
        if (::geteuid() != 0)
            return;
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
        user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }

    // Runs a headless script on `folder` and gives standard output; errors go to `err`.
    std::string run(const std::string& script, const std::filesystem::path& folder, int* code = nullptr) {
        std::ofstream(dir / "script.txt") << script;
        const std::string command = user + PROGRAM + " --headless --seed 1 --data-dir " + folder.string() +
                                    " --script " + (dir / "script.txt").string() + " 2>" +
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

TEST_F(SavedData, ADataFolderWithDotDotMakesOnlyTheFolderItMeans) {
    int code = -1;
    run(SCORE_AND_QUIT, dir / "a" / ".." / "b", &code);
    EXPECT_EQ(code, 0) << errors();
    EXPECT_TRUE(std::filesystem::exists(dir / "b" / "prefs.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

// A store the game may not write (the player made the file or the folder read-only) still shows the
// player's best: on the high-score page, the same picture as with the store writable, and on the game
// page. Nothing is left beside it, and once it is writable again it is used as ever.
TEST_F(SavedData, AStoreThatCannotBeWrittenShowsTheStoredBestAndLeavesNothingBehind) {
    asOrdinaryUser();
    const std::string look = "prefs\nclick HighBtn\nwait 3\nscreenshot " + (dir / "high.png").string() +
                             "\nclick PlayButton\nwait 0.6\nstate\n";
    for (const bool folderReadOnly : {true, false}) {
        SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only file");
        const std::filesystem::path folder = dir / (folderReadOnly ? "folder" : "file");
        run(SCORE_AND_QUIT, folder);
        const std::string stored = run("prefs\n", folder);
        const std::size_t at = stored.find("HIGHSCORES_0=");
        ASSERT_NE(at, std::string::npos) << stored << errors();
        const std::string best = stored.substr(at + 13, stored.find('\n', at) - at - 13);
        ASSERT_GT(std::stoi(best), 0);

        ::chmod(folderReadOnly ? folder.c_str() : (folder / "prefs.db").c_str(),
                folderReadOnly ? 0500 : 0400);
        const auto before = glint::test::snapshot(folder);
        int code = -1;
        const std::string out = run(look, folder, &code);
        const std::string high = read(dir / "high.png");
        EXPECT_EQ(code, 0) << errors();
        EXPECT_TRUE(out.starts_with(stored)) << "every saved key is read:\n" << out;
        EXPECT_NE(out.find("page=2 score=0 level=1 best=" + best + " "), std::string::npos) << out;
        EXPECT_EQ(count(errors(), "the scores will not be kept"), 1) << errors();
        EXPECT_EQ(glint::test::snapshot(folder), before) << "nothing is made or changed";

        ::chmod(folder.c_str(), 0700);
        ::chmod((folder / "prefs.db").c_str(), 0600);
        EXPECT_EQ(run(look, folder), out);
        EXPECT_EQ(count(errors(), "saved data"), 0) << errors();
        EXPECT_TRUE(read(dir / "high.png") == high) << "the high-score page shows the same best";
    }
}

// The program on a script that the test writes as it goes, reading the output in between. Standard error
// goes to `err`, or with the output when that is empty; `env` is added to the environment.
class LiveGame {
public:
    LiveGame(const std::vector<std::string>& args, const std::filesystem::path& err,
             const std::vector<std::string>& env = {}) {
        int in[2];
        int out[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[1], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            if (err.empty())
                ::dup2(out[1], STDERR_FILENO);
            else
                std::freopen(err.c_str(), "w", stderr);
            for (const std::string& variable : env)
                ::putenv(const_cast<char*>(variable.c_str()));
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[1]);
        ::close(out[1]);
        in_ = in[0];
        out_ = out[0];
    }
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;
    ~LiveGame() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {in_, out_})
            if (fd >= 0)
                ::close(fd);
    }

    void signal(int sig) const { ::kill(pid_, sig); }
    void send(const std::string& lines) const {
        [[maybe_unused]] const auto sent = ::send(in_, lines.data(), lines.size(), MSG_NOSIGNAL);
    }
    // Reads on until what came after the last such call holds `text`, and gives that.
    std::string readUntil(const std::string& text) {
        std::string fresh = output_.substr(read_);
        while (fresh.find(text) == std::string::npos) {
            pollfd ready{out_, POLLIN, 0};
            char buffer[4096];
            ssize_t n = 0;
            if (::poll(&ready, 1, 20000) != 1 || (n = ::read(out_, buffer, sizeof buffer)) <= 0)
                break;
            output_.append(buffer, static_cast<std::size_t>(n));
            fresh = output_.substr(read_);
        }
        read_ = output_.size();
        return fresh;
    }
    // Ends the script and gives the exit code.
    int finish() {
        ::shutdown(in_, SHUT_WR);
        readUntil("\x01 never printed");
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
    std::size_t read_ = 0;
};

// Another program holds the store's write lock across the save of a new best score, for as long as it
// likes: the save is kept back, and once the lock is released the game's pause or quit step stores it.
TEST_F(SavedData, AStoreHeldAcrossABestScoreSaveLosesNothingOnceItIsFree) {
    for (const char* step : {"background", "quit"}) {
        SCOPED_TRACE(step);
        const std::filesystem::path folder = dir / step;
        LiveGame game({PROGRAM, "--headless", "--seed", "1", "--data-dir", folder.string(), "--script", "-"},
                      dir / "err.txt");
        game.send("state\n");
        ASSERT_NE(game.readUntil("page=1").find("page=1"), std::string::npos) << errors();

        glint::test::OtherConnection other(folder / "prefs.db");
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        // Pausing the game saves its best score.
        game.send("click PlayButton\nwait 0.6\ntap 240 600\nwait 2\nkey p\nwait 0.5\nprefs\n");
        const std::string prefs = game.readUntil("LastTimes=");
        const std::size_t at = prefs.find("HIGHSCORES_0=");
        ASSERT_NE(at, std::string::npos) << prefs;
        const std::string best = prefs.substr(at + 13, prefs.find('\n', at) - at - 13);
        ASSERT_GT(std::stoi(best), 0);
        EXPECT_EQ(other.stored("HIGHSCORES_0"), "(none)") << "not stored while the lock is held";

        ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
        game.send(std::string(step) + "\nprefs\n");
        game.readUntil("LastTimes=");
        EXPECT_EQ(other.stored("HIGHSCORES_0"), best);
        EXPECT_EQ(game.finish(), 0) << errors();
        EXPECT_EQ(other.stored("HIGHSCORES_0"), best);
        EXPECT_EQ(count(errors(), "not stored yet"), 1) << errors();
    }
}

// What the window draws at its size can be drawn again: it is kept in the cache (inside a data folder that
// is given), for the owner alone, and not among the saved data.
TEST_F(SavedData, TheWindowKeepsItsPicturesInTheCacheForTheOwnerAlone) {
    LiveGame game({PROGRAM, "--debug", "--data-dir", data.string()}, "",
                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    const std::string started = game.readUntil("start-up: first frame shown");
    ASSERT_NE(started.find("first frame shown"), std::string::npos) << started;
    game.signal(SIGTERM);
    EXPECT_EQ(game.finish(), 0);
    EXPECT_FALSE(std::filesystem::exists(data / "rasters"));
    for (const auto& folder : {data / "cache", data / "cache" / "rasters"})
        EXPECT_EQ(glint::test::mode(folder), 0700u) << folder;
    for (const auto& raster : std::filesystem::directory_iterator(data / "cache" / "rasters"))
        EXPECT_EQ(glint::test::mode(raster.path()), 0600u) << raster.path();
}

// A kill right after the best score went to the store loses nothing: every write is committed at once.
TEST_F(SavedData, AKillRightAfterTheBestWasStoredLosesNothing) {
    // Pausing stores the best; the process is then killed without its quit step.
    std::ofstream(dir / "script.txt")
        << "click PlayButton\nwait 0.6\ntap 240 600\nwait 2\nkey p\nwait 0.5\nprefs\n"
           "wait 3600\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        std::freopen((dir / "err.txt").c_str(), "w", stderr);
        ::execl(PROGRAM.c_str(), PROGRAM.c_str(), "--headless", "--seed", "1", "--data-dir", data.c_str(),
                "--script", (dir / "script.txt").c_str(), static_cast<char*>(nullptr));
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
