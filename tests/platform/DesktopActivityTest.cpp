#include "platform/DesktopActivity.h"

#include "platform/BridgeFixture.h"
#include "platform/SilentServer.h"
#include "runtime/PictureRenderer.h"
#include "support/Recorder.h"
#include "support/ServerProcess.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace glint {
namespace {

class DesktopActivityTest : public test::BridgeFixture {
protected:
    DesktopActivityTest() { startRun(); }
    DesktopActivity& activity() { return DesktopActivity::running(rt()); }
};

// A port that nothing listens on: bound for a moment and let go.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(DesktopActivityTest, LogsEveryCommandAndToastsWhatAPlayerWouldSee) {
    rt().log().startCapture();
    struct Case {
        std::string command;
        std::string argument;
        std::string toast;
    };
    const Case cases[] = {
        {"ShowLeaderBoard", "vesk", "Leaderboard"},
        {"MoreGame", "vesk", "More games"},
        {"OpenGooglePlay", "com.example.tui", "Store page: com.example.tui"},
        {"Share", "vesk", "Share"},
        {"FeedBack", "vesk", "Feedback"},
        {"TostMessage", "Saved", "Saved"},
        {"ShowWindows", "Body", "Body"},
        {"Interstitial", "vesk", ""},
        {"ShowAds", "vesk", ""},
        {"HideAds", "vesk", ""},
        {std::string("SubmitScoreAuto\0", 16), "1500", ""},
        {"SaveScoreString", "x", ""},
        {"NoSuchCommand", "x", ""},
    };
    for (const Case& c : cases) {
        rt().step();
        const std::string before = activity().toastText();
        activity().onEvent(c.command, c.argument);
        EXPECT_EQ(activity().toastText(), c.toast.empty() ? before : c.toast) << c.command;
        // The pictures of the toast, on top of everything.
        if (!c.toast.empty()) {
            SceneObject* toast = rt().find("Toast");
            ASSERT_NE(toast, nullptr);
            const auto* picture = toast->get<PictureRenderer>();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->material.mainTexture->source, "glyph:text0:" + c.toast);
            EXPECT_EQ(picture->sortingLayer, "Toast");
        }
    }
    EXPECT_EQ(activity().commands().size(), std::size(cases));
    EXPECT_TRUE(rt().log().contains("phone: SubmitScoreAuto\\x00 \"1500\""));
    EXPECT_TRUE(rt().log().contains("phone: OpenGooglePlay \"com.example.tui\""));

    // One toast at a time, gone after its time.
    rt().step();
    int toasts = 0;
    for (const auto& child : rt().root().children())
        toasts += child->name() == "PhoneActivity" ? static_cast<int>(child->children().size()) : 0;
    EXPECT_EQ(toasts, 1);
    test::runUntil(rt(), rt().time() + DesktopActivity::TOAST_TIME + 0.1f);
    EXPECT_EQ(activity().toastText(), "");
    EXPECT_EQ(rt().find("Toast"), nullptr);
}

TEST_F(DesktopActivityTest, ReportsOnlyTheAccountNameThePlayerChoseWithTheFirstCommand) {
    bridge().ShowAd();
    rt().step();
    EXPECT_EQ(GameData::UserEmails, "") << "no name is chosen: none is reported, least of all the login name";
    EXPECT_EQ(storedString("UserEmails"), "");

    startRun();
    activity().sharedName = "player@example.org";
    bridge().ShowAd();
    EXPECT_EQ(GameData::UserEmails, "") << "answers come between frames";
    rt().step();
    EXPECT_EQ(GameData::UserEmails, "player@example.org");
    EXPECT_EQ(storedString("UserEmails"), "player@example.org");
}

TEST_F(DesktopActivityTest, AnswersGetNetWorkFromWhetherTheServerTakesAConnection) {
    test::TempDir dir;
    test::ServerProcess server({"--db", (dir / "s.db").string()});
    struct Case {
        int port;
        int net;
    };
    for (const Case& c : {Case{server.port(), 1}, Case{closedPort(), 0}, Case{server.port(), 1}}) {
        PhoneInterface::serverPort = c.port;
        GameData::NetAvailable = 1 - c.net;
        GameData::RequestSceneData();
        ASSERT_TRUE(settle());
        EXPECT_EQ(GameData::NetAvailable, c.net) << c.port;
        EXPECT_EQ(activity().commands().back().command, "GetNetWork");
    }
    endRun(); // its connections close before the server stops
}

TEST_F(DesktopActivityTest, OpensNothingInDebugMode) {
    GameData::IsDebug = true;
    startRun();
    GameData::RequestSceneData();
    bridge().ShowLeaderBoard();
    rt().step();
    EXPECT_EQ(rt().find(DesktopActivity::OBJECT_NAME), nullptr) << "the phone was never reached";
    EXPECT_EQ(GameData::NetAvailable, 1) << "debug mode takes the network as up";
}

} // namespace
} // namespace glint
