/*
 * Runs the real game as a child process against a real server process on loopback, and judges both
 * from what they leave behind: the game's output and files, and the server's record of posts. The
 * fixture fills the server's database and icon folder before it starts the server, then each test
 * plays one or more scripted runs. Those runs share one data folder, so a later run carries on
 * from what an earlier one saved, and the order of the runs is part of each test. The record also
 * spans the whole test, so post counts add up from run to run.
 */
#include "program/ProgramFixture.h"
#include "support/ServerProcess.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

const std::string SERVER = GLINT_BINARY_DIR "/src/server/glintfall-server";

// The game against the maker's server on loopback: the server promotes an app with an icon and a badge
// app, and records every post it receives.
struct Online : glint::test::ProgramFixture {
    std::unique_ptr<glint::test::ServerProcess> server;
    // Changes with each server start, since the server is asked for port 0; build an address from
    // it only after the last startServer().
    int iconPort = 0;

    void SetUp() override {
        ProgramFixture::SetUp();
        std::filesystem::create_directories(dir / "icons");
        std::vector<unsigned char> red(32 * 32 * 4);
        // Red and alpha are set in every 4-byte pixel and the rest stays zero, which gives an
        // opaque red tile.
        for (std::size_t i = 0; i < red.size(); i += 4)
            red[i] = red[i + 3] = 255;
        ASSERT_TRUE(stbi_write_png((dir / "icons" / "tile.png").c_str(), 32, 32, 4, red.data(), 32 * 4));
        // Each setting is written by its own short run of the server program, and all five are in
        // the database before the server itself starts.
        for (const char* setting : {"TuiAppId com.example.tile", "TuiIcon tile", "TuiRate 10",
                                    "FlowTuiIcon tile", "FlowTuiAppleId com.example.flow"})
            ASSERT_EQ(std::system((SERVER + " config set " + setting + " --db " +
                                   (dir / "server.db").string() + " >/dev/null")
                                      .c_str()),
                      0);
        startServer();
    }

    // The server, answering with these canned replies first when given.
    void startServer(const std::string& replies = "") {
        // Port 0 lets the system pick a free port, so the real one has to be read from the banner
        // below.
        std::vector<std::string> options{"--db",        (dir / "server.db").string(),
                                         "--icons",     (dir / "icons").string(),
                                         "--icon-port", "0",
                                         "--record",    (dir / "record.jsonl").string()};
        if (!replies.empty()) {
            // The unnamed stream is closed at the end of this statement, so the replies are
            // complete on disk before the server starts.
            std::ofstream(dir / "replies.json") << replies;
            options.insert(options.end(), {"--replies", (dir / "replies.json").string()});
        }
        // Destroys the old server object before the new one is made. With the assignment alone the
        // new process would start while the old object still held the same database and record
        // file.
        server.reset();
        server = std::make_unique<glint::test::ServerProcess>(options);
        const std::string marker = "icons also on 127.0.0.1:";
        const std::size_t at = server->banner().find(marker);
        ASSERT_NE(at, std::string::npos) << server->banner();
        iconPort = std::stoi(server->banner().substr(at + marker.size()));
    }

    // One run of the game on the test's data folder; standard output, and the log in `log`.
    std::string play(const std::string& script, int seed, std::string* log = nullptr,
                     const std::string& address = "") {
        // Script and error files are overwritten by each run, so `log` holds the messages of this
        // run alone.
        std::ofstream(dir / "script.txt") << script;
        // The store pages it opens are recorded, not opened.
        const std::string command =
            "GLINTFALL_URL_LOG=" + (dir / "urls.txt").string() + " " + PROGRAM + " --headless --seed " +
            std::to_string(seed) + " --data-dir " + (dir / "data").string() + " --server " +
            (address.empty() ? "http://127.0.0.1:" + std::to_string(iconPort) + "/" : address) +
            " --server-port " + std::to_string(server->port()) + " --script " +
            (dir / "script.txt").string() + " 2>" + (dir / "err.txt").string();
        const auto [code, out] = glint::test::shell(command);
        // An ASSERT macro returns without a value and so cannot be used in a function that gives a
        // string; after a bad exit code the test goes on with the output.
        EXPECT_EQ(code, 0) << out;
        if (log)
            *log = read(dir / "err.txt");
        return out;
    }
    // The posts the server received, one JSON line each.
    std::vector<std::string> posts() const {
        // Reads the record from its start on each call, and gives an empty list when there is no
        // file yet.
        std::vector<std::string> lines;
        std::ifstream in(dir / "record.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Case counts: "score=" is not found in "lScoreString=1", so it picks out the score field
    // itself.
    static bool has(const std::string& text, const std::string& what) {
        return text.find(what) != std::string::npos;
    }
};

TEST_F(Online, RegistersFirstThenReadsTheConfigurationThenPromotesTheApp) {
    // The menu's draw between the rating and the promoted app is the visual stream's: with this seed the
    // third run's second visit to the menu offers the app.
    constexpr int SEED = 4;
    play("wait 1\nquit\n", SEED);
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_TRUE(has(posts()[0], "synctype=updatedata")) << "the first run registers, and asks nothing more";

    // The second run on the same data folder is already registered, so its single post asks for
    // the configuration.
    EXPECT_TRUE(has(play("wait 1\nprefs\nquit\n", SEED), "tujian_icon=tile\n"));
    ASSERT_EQ(posts().size(), 2u);
    EXPECT_TRUE(has(posts()[1], "synctype=branddata"));

    // The menu asks for a popup each time it opens; with the network up, the promoted app is offered.
    std::string log;
    // Going to the help page and back opens the menu a second time, where `view` takes up the
    // offered app; the badge is clicked after that.
    const std::string out =
        play("wait 1\nclick HelpBtn\nwait 0.7\nclick BackButton\nwait 1.5\nclick view\nwait 1\n"
             "click FlowAdsImage\nwait 0.2\nprefs\nquit\n",
             SEED, &log);
    EXPECT_FALSE(has(out, "error: no")) << out;
    EXPECT_TRUE(has(out, "com.example.tile_tui=1\n")) << out;
    EXPECT_TRUE(has(out, "com.example.flow_flowtui=1\n")) << "the badge opened its app: " << out;
    // The whole file is compared, so a page opened twice, an extra page or the reverse order fails
    // as well.
    EXPECT_EQ(
        read(dir / "urls.txt"),
        "https://glintfall.example/apps/com.example.tile\nhttps://glintfall.example/apps/com.example.flow\n");
    EXPECT_EQ(log, "") << "nothing went wrong, so nothing is said";
    EXPECT_TRUE(has(read(dir / "data" / "Resources" / "tile.png"), "PNG")) << "the icon is cached";
}

TEST_F(Online, ABestScoreReachesTheServerAtBackgroundAndAtQuit) {
    play("wait 1\nquit\n", 1);
    play(
        "click PlayButton\nwait 0.6\ntap 240 600\nwait 2\nbackground\nwait 0.2\nforeground\nwait 0.2\nquit\n",
        1);
    std::vector<std::string> uploads;
    for (const std::string& post : posts())
        if (has(post, "score="))
            uploads.push_back(post);
    ASSERT_EQ(uploads.size(), 1u) << "sent at the background, nothing new at quit";
    EXPECT_TRUE(has(uploads[0], "score=130&lStarString=1&lScoreString=1")) << uploads[0];

    // With the same seed the first tap scores 130 again, which is no new best; the second tap has
    // to raise it. This script never goes to the background, so the upload can only come from
    // quitting.
    play("click PlayButton\nwait 0.6\ntap 240 600\nwait 2\ntap 240 586\nwait 2\nquit\n", 1);
    int sent = 0;
    for (const std::string& post : posts())
        sent += has(post, "score=");
    // One upload from the run before and one from this run.
    EXPECT_EQ(sent, 2) << "a new best goes out at quit";
}

TEST_F(Online, TheReplyToTheScoreSentAtQuitIsHandled) {
    // Registered; then the reply to the upload is the only one that names a rate id.
    startServer(R"([{"synctype": "updatedata", "body": "{\"state\":\"success\",\"type\":1}"},
                    {"synctype": "updatedata", "body": "{\"state\":\"success\",\"iosid\":\"7654321\"}"}])");
    // One run uses up both replies: registration takes the first, and the score sent at quit takes
    // the second.
    play("click PlayButton\nwait 0.6\ntap 240 600\nwait 2\nquit\n", 1);
    ASSERT_EQ(posts().size(), 2u);
    ASSERT_TRUE(has(posts()[1], "score=")) << posts()[1];
    // A new process prints its preferences as its first step, so the id must have been saved
    // before the previous one ended.
    EXPECT_TRUE(has(play("prefs\nquit\n", 1), "RateAppId=7654321\n"));
}

TEST_F(Online, AServerAddressIsTakenWithoutItsFinalSlashAndRefusedWhenItCannotWork) {
    // Differs from the address play() builds by itself in two ways: the scheme is in capitals and
    // the final slash is missing.
    const std::string address = "HTTP://127.0.0.1:" + std::to_string(iconPort);
    play("wait 1\nquit\n", 3, nullptr, address);
    play("wait 1\nclick HelpBtn\nwait 0.7\nclick BackButton\nwait 1.5\nquit\n", 3, nullptr, address);
    EXPECT_TRUE(has(read(dir / "data" / "Resources" / "tile.png"), "PNG")) << "the icon came from under it";

    // Called without play(), which expects exit code 0; standard error is joined to the output so
    // that the message can be checked.
    const auto [code, out] =
        glint::test::shell(PROGRAM + " --headless --server file:///etc/passwd --data-dir " +
                           (dir / "other").string() + " --script /dev/null 2>&1");
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("glintfall: --server needs an http:// or https:// address, not 'file:///etc/passwd'"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "other")) << "refused before anything starts";
}

} // namespace
