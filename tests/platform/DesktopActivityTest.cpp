/*
 * Checks the desktop's counterpart of the phone: DesktopActivity takes the same named commands and
 * turns them into toasts, opened addresses and clipboard text. Its answers travel the other way,
 * from a command through a later frame into GameData, so tests step the runtime before they look.
 * The clipboard function, the shared account name and the server port are set by the tests to
 * steer the outcome. The first command of a run matters, as the account name is reported with it.
 */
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
    // Looked up on each call because startRun replaces the run and its runtime; don't keep the
    // reference across one.
    DesktopActivity& activity() { return DesktopActivity::running(rt()); }
};

// A port that nothing listens on: bound for a moment and let go.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and bind lets the system pick a free one; getsockname
    // then reads back which. As listen is never called, nothing accepts connections there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// What a player would see on a phone, done with the desktop's own means: a toast, the clipboard, the
// browser. Nothing goes to the log but what went wrong.
TEST_F(DesktopActivityTest, DoesWhatThePhoneDoesForEachCommandAndLogsOnlyProblems) {
    rt().log().startCapture();
    struct Case {
        std::string command;
        std::string argument;
        std::string toast;  // "" leaves the toast as it was
        std::string opened; // the address let through, "" for none
        std::string copied; // what went on the clipboard, "" for nothing
        bool warns = false;
    };
    const std::string shareLine = "I scored 1500 in Glintfall";
    // OpenGooglePlay takes either a package name or a full address. A name is percent-encoded as a
    // single path segment, so the slash and question mark of "a b/c?" become %2F and %3F; an https
    // address passes unchanged. The file and javascript schemes are refused, the latter in either
    // spelling.
    const Case cases[] = {
        {"MoreGame", "vesk", "Opening more games", GameData::more_url},
        {"OpenGooglePlay", "com.example.tui", "Opening the store page",
         "https://glintfall.example/apps/com.example.tui"},
        {"OpenGooglePlay", "a b/c?", "Opening the store page", "https://glintfall.example/apps/a%20b%2Fc%3F"},
        {"OpenGooglePlay", "https://store.example/app?id=7", "Opening the store page",
         "https://store.example/app?id=7"},
        {"OpenGooglePlay", "file:///etc/passwd", "", "", "", true},
        {"OpenGooglePlay", "javascript:alert(1)", "", "", "", true},
        {"OpenGooglePlay", "JavaScript:alert(1)", "", "", "", true},
        {"FeedBack", "vesk", "Opening feedback", GameData::feedback_url},
        {"FaceBook", "vesk", "Copied: " + shareLine, "", shareLine},
        {"Share", "vesk", "Copied: " + shareLine, "", shareLine},
        {"Twitter", "vesk", "Copied: " + shareLine, "", shareLine},
        {"TostMessage", "Saved", "Saved"},
        {"ShowWindows", "Body", "Body"},
        {"Interstitial", "vesk", ""},
        {"ShowAds", "vesk", ""},
        {"HideAds", "vesk", ""},
        {std::string("SubmitScoreAuto\0", 16), "1500", ""},
        {"SaveScoreString", "x", ""},
        {"NoSuchCommand", "x", ""},
    };
    // The score must match shareLine, and false keeps it from being submitted: a submission would
    // add a command and upset the count after the loop.
    GameData::saveHighSore(0, 1500, false);
    for (const Case& c : cases) {
        rt().step();
        const std::string before = activity().toastText();
        const std::size_t opened = activity().urls.opened().size();
        const std::size_t lines = rt().log().captured().size();
        activity().onEvent(c.command, c.argument);
        const std::string what = c.command + " " + c.argument;
        EXPECT_EQ(activity().toastText(), c.toast.empty() ? before : c.toast) << what;
        if (c.opened.empty()) {
            EXPECT_EQ(activity().urls.opened().size(), opened) << what;
        } else {
            ASSERT_EQ(activity().urls.opened().size(), opened + 1) << what;
            EXPECT_EQ(activity().urls.opened().back(), c.opened) << what;
        }
        if (!c.copied.empty()) {
            EXPECT_EQ(activity().clipboardText(), c.copied) << what;
        }
        EXPECT_EQ(rt().log().captured().size(), lines + (c.warns ? 1 : 0)) << what;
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
    EXPECT_TRUE(rt().log().contains("refused to open \"javascript:alert(1)\"")) << "says what it refused";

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

TEST_F(DesktopActivityTest, SharesThroughTheDesktopsClipboardAndSaysWhenItCannot) {
    std::vector<std::string> copied;
    std::string fails;
    // Returns an error text, where empty means the copy worked. It captures fails by reference, so
    // setting that later makes the next copy fail without a new function.
    activity().clipboard = [&](const std::string& text) {
        copied.push_back(text);
        return fails;
    };
    rt().log().startCapture();
    activity().onEvent("FaceBook", "vesk");
    EXPECT_EQ(copied, std::vector<std::string>{"I play Glintfall"}) << "no score yet";
    EXPECT_EQ(activity().toastText(), "Copied: I play Glintfall");
    EXPECT_TRUE(rt().log().captured().empty());

    rt().step();
    // The first toast has to expire, or its text would still be there and the check for an empty
    // toast would fail.
    test::runUntil(rt(), rt().time() + DesktopActivity::TOAST_TIME + 0.1f);
    fails = "no clipboard here";
    activity().onEvent("Share", "vesk");
    EXPECT_EQ(activity().toastText(), "") << "nothing was copied: no toast says so";
    EXPECT_TRUE(rt().log().contains("cannot put the line on the clipboard (no clipboard here)"));
}

TEST_F(DesktopActivityTest, ReportsOnlyTheAccountNameThePlayerChoseWithTheFirstCommand) {
    bridge().ShowAd();
    rt().step();
    EXPECT_EQ(GameData::UserEmails, "") << "no name is chosen: none is reported, least of all the login name";
    EXPECT_EQ(storedString("UserEmails"), "");

    // A new run, because the name goes with the first command and the old run has already sent its
    // first. sharedName must be set before that command.
    startRun();
    activity().sharedName = "player@example.org";
    bridge().ShowAd();
    EXPECT_EQ(GameData::UserEmails, "") << "answers come between frames";
    rt().step();
    EXPECT_EQ(GameData::UserEmails, "player@example.org");
    EXPECT_EQ(storedString("UserEmails"), "player@example.org");
}

TEST_F(DesktopActivityTest, AnswersGetNetWorkFromWhetherTheServerTakesAConnection) {
    // Declared before the server, so it is destroyed after the server that keeps its database
    // there.
    test::TempDir dir;
    test::ServerProcess server({"--db", (dir / "s.db").string()});
    struct Case {
        int port;
        int net;
    };
    for (const Case& c : {Case{server.port(), 1}, Case{closedPort(), 0}, Case{server.port(), 1}}) {
        PhoneInterface::serverPort = c.port;
        // Starts from the opposite of the expected value, 0 when 1 is expected, so a missing
        // answer can't pass. RequestSceneData then sends GetNetWork, and settle waits for the
        // connection attempt to end.
        GameData::NetAvailable = 1 - c.net;
        GameData::RequestSceneData();
        ASSERT_TRUE(settle());
        EXPECT_EQ(GameData::NetAvailable, c.net) << c.port;
        EXPECT_EQ(activity().commands().back().command, "GetNetWork");
    }
    endRun(); // its connections close before the server stops
}

TEST_F(DesktopActivityTest, OpensNothingInDebugModeAndLogsWhatItWouldHaveSent) {
    GameData::IsDebug = true;
    // The run started by the constructor predates the flag, so a second one is needed for the
    // bridge to start in debug mode.
    startRun();
    rt().log().startCapture();
    GameData::RequestSceneData();
    bridge().ShowLeaderBoard();
    GameData::saveHighSore(0, 1500, true);
    rt().step();
    EXPECT_EQ(rt().find(DesktopActivity::OBJECT_NAME), nullptr) << "the phone was never reached";
    EXPECT_EQ(GameData::NetAvailable, 1) << "debug mode takes the network as up";
    EXPECT_TRUE(rt().log().contains("phone: GetNetWork \"vesk\""));
    // The log spells the command's trailing NUL as the four characters \x00.
    EXPECT_TRUE(rt().log().contains("phone: SubmitScoreAuto\\x00 \"1500\""));
}

} // namespace
} // namespace glint
