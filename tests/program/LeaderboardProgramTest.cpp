// The desktop's stand-ins for the phone's services, through the real program: the leaderboard window
// against the real glintfall-server, and a first run that says nothing on the terminal.
#include "program/ProgramFixture.h"
#include "support/ServerProcess.h"
#include "support/Shell.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using glint::test::ServerProcess;
using glint::test::shell;

struct DesktopServices : glint::test::ProgramFixture {
    // Standard output of a headless run of `script` on the test's data folder, with `flags`; its standard
    // error in err, the addresses it opened in urls.
    std::string run(const std::string& script, const std::string& flags) {
        std::ofstream(dir / "script.txt") << script;
        const auto [code, out] =
            shell("GLINTFALL_URL_LOG=" + (dir / "urls.txt").string() + " " + PROGRAM + " --headless " +
                  flags + " --data-dir " + (dir / "data").string() + " --script " +
                  (dir / "script.txt").string() + " 2>" + (dir / "err.txt").string());
        EXPECT_EQ(code, 0) << out;
        err = read(dir / "err.txt");
        urls = read(dir / "urls.txt");
        return out;
    }
    std::string err;
    std::string urls;
};

TEST_F(DesktopServices, TheRankButtonShowsAnotherPlayersScoreFromTheServer) {
    ServerProcess server({"--db", (dir / "server.db").string()});
    httplib::Client client(server.url());
    const httplib::Result uploaded =
        client.Post("/",
                    "synctype=updatedata&appId=22&phoneType=android&phoneId=far-away&gems=0&score=9000&"
                    "lStarString=1&lScoreString=1&Ratio=&PName=&Emails=&PlayerName=Anna",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(uploaded);
    ASSERT_EQ(uploaded->status, 200);
    client.stop();

    const std::string out =
        run("wait 1\nclick RankButton\nwait 1\nstate\nleaderboard\nclick CloseBtn\nwait 0.6\nstate\nquit\n",
            "--server " + ServerProcess::host() + " --server-port " + std::to_string(server.port()));
    EXPECT_NE(out.find(" window=leaderboard "), std::string::npos) << out;
    EXPECT_NE(out.find("\nall 1 Anna 9000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nstatus PLAYERS 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" window=- "), std::string::npos) << "closed again: " << out;
}

// A first start with no server, through every page and button a player meets in a game: the terminal
// hears nothing, since nothing went wrong.
TEST_F(DesktopServices, AFirstRunWithoutAServerPrintsNothingOnTheTerminal) {
    // A loopback port held bound but not listening: the game's connections to it are refused at once.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const std::string out =
        run("wait 1\nclick FaceBookBtn\nclick HighBtn\nwait 0.7\nclick BackButton\nwait 0.7\n"
            "click HelpBtn\nwait 0.7\nclick FeedBackBtn\nclick PlayButton\nwait 0.7\n"
            "tap 240 600\nwait 1\nkey p\nwait 1\nclick ReumseBtn\nwait 1\nwait 90\n"
            "state\nwait 10\nclick MenuBtn\nwait 1.5\nstate\nquit\n",
            "--seed 3 --server http://127.0.0.1:" + port + "/ --server-port " + port);
    ::close(held);
    EXPECT_NE(out.find(" over=1 "), std::string::npos) << "the game was played to its end: " << out;
    EXPECT_NE(out.find("page=1 "), std::string::npos) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_EQ(err, "");
    EXPECT_EQ(urls, "mailto:feedback@glintfall.example\n") << "feedback opened the maker's address";
}

} // namespace
