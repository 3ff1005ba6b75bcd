#pragma once

#include "platform/UrlOpener.h"
#include "runtime/Component.h"
#include "runtime/ObjectRef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

class Runtime;

// Stands in on the desktop for the phone's own code behind the Android activity's "onEvent", doing on the
// desktop what the phone does for each command:
// - the leaderboard opens the game's own leaderboard window over the page;
// - share (and Facebook, Twitter) puts a line with the best score on the clipboard and toasts that it did;
// - feedback opens GameData::feedback_url; a store page (an app's id, or an address the server names) and
//   the maker's other games (GameData::more_url) open in the browser, through the UrlOpener, which lets
//   only web (and for feedback mail) addresses through;
// - a toast or message window shows as a toast; adverts and the leaderboard's submission show nothing;
// - "GetNetWork" is answered from whether the server takes a connection, tried on a thread of its own and
//   answered on the main thread;
// - the account-name question is answered with the first command, with the name the player chose to
//   share: none, as nothing lets a player choose one (never the system's login name, which would go to the
//   server with every post).
// Its answers are calls by name on the object "AndroidManager", made between frames as a phone's would be.
class DesktopActivity : public Component {
public:
    static constexpr const char* OBJECT_NAME = "PhoneActivity";
    static constexpr float TOAST_TIME = 2.0f;
    // A connection that takes longer counts as no network.
    static constexpr long PROBE_TIMEOUT_MS = 1000;

    struct Command {
        std::string command;
        std::string argument;
    };
    // Puts a text on the desktop's clipboard: "" when done, else why not.
    using Clipboard = std::function<std::string(const std::string& text)>;

    // The activity of the running game, on the root object OBJECT_NAME, made there on first use.
    static DesktopActivity& running(Runtime& runtime);

    void onEvent(const std::string& command, const std::string& argument);

    const std::vector<Command>& commands() const { return commands_; }
    // The text of the toast on screen, empty when there is none.
    std::string toastText() const;
    // The account name the player chose to share, reported to the game; empty for none.
    std::string sharedName;
    // The desktop's clipboard, handed in for a window run; without one (headless, tests) the text is only
    // kept in clipboardText().
    Clipboard clipboard;
    const std::string& clipboardText() const { return clipboardText_; }
    // Every address the game opens goes through it.
    UrlOpener urls;

    // The line that share puts on the clipboard.
    static std::string shareLine();
    // The web page of the app with store id `id` (GameData::app_page_url); an id that is an address
    // already ("scheme:...") is that address, for the opener to judge.
    static std::string appPage(const std::string& id);
    // Whether something listens at the host and port of `url`.
    static bool reachable(const std::string& url);

private:
    void showToast(const std::string& text);
    void share();
    void openPage(const std::string& url, UrlOpener::Schemes schemes, const std::string& toast);
    void checkNetwork();
    // The phone's answer: calls `method` with `value` on "AndroidManager" in the next frame.
    void answer(std::string method, std::string value);

    std::vector<Command> commands_;
    ObjectRef toast_;
    std::string toastText_;
    std::string clipboardText_;
    bool userReported_ = false;
};

} // namespace glint
