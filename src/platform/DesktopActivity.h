#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"

#include <string>
#include <string_view>
#include <vector>

namespace glint {

class Runtime;

// Stands in on the desktop for the phone's own code behind the Android activity's "onEvent". It writes
// every command to the log and keeps it in commands(); shows a short toast in the window for what a player
// would see on a phone (leaderboard, more games, store page, share, feedback, Facebook, Twitter, toasts
// and message windows); answers "GetNetWork" from whether the server takes a connection, tried on a
// thread of its own and answered on the main thread; and answers the account-name question with the first
// command, with the name the player chose to share: none, as nothing lets a player choose one yet (never
// the system's login name, which would go to the server with every post). It opens nothing itself. Its
// answers are calls by name on the object "AndroidManager", made between frames as a phone's would be.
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

    // The activity of the running game, on the root object OBJECT_NAME, made there on first use.
    static DesktopActivity& running(Runtime& runtime);

    void onEvent(const std::string& command, const std::string& argument);

    const std::vector<Command>& commands() const { return commands_; }
    // The text of the toast on screen, empty when there is none.
    std::string toastText() const;
    // The account name the player chose to share, reported to the game; empty for none.
    std::string sharedName;
    // Whether something listens at the host and port of `url`.
    static bool reachable(const std::string& url);

private:
    void showToast(const std::string& text);
    void checkNetwork();
    // The phone's answer: calls `method` with `value` on "AndroidManager" in the next frame.
    void answer(std::string method, std::string value);

    std::vector<Command> commands_;
    ObjectRef toast_;
    std::string toastText_;
    bool userReported_ = false;
};

} // namespace glint
