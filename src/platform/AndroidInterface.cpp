/*
 * Turns the game's requests into command and argument pairs for the activity, and the activity's
 * answers into changes of GameData. Requests pass through sendCommand(), which finds the activity
 * on first need, logs the command and then hands it over. Answers arrive later as separate calls
 * by name, so no request returns a result; what they bring is read from GameData afterwards.
 */
#include "platform/AndroidInterface.h"

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "platform/DesktopActivity.h"
#include "runtime/Runtime.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace glint {

namespace {
// A command as the log shows it: control characters (the NUL that ends "SubmitScoreAuto") as \xNN.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be negative,
        // compare below 0x20 and be escaped. As unsigned it passes through unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // Four characters, such as \x00, and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

// The length is given because a string built from the literal alone would stop at the NUL and hold
// 15 characters.
const std::string AndroidInterface::SUBMIT_SCORE_COMMAND("SubmitScoreAuto\0", 16);

const MethodTable& AndroidInterface::methods() {
    static const MethodTable table(
        nullptr,
        {
            MethodTable::bind<&AndroidInterface::CallBackNetState>("CallBackNetState"),
            MethodTable::bind<&AndroidInterface::BackUmengData>("BackUmengData"),
            MethodTable::bind<&AndroidInterface::BackUserNameData>("BackUserNameData"),
            MethodTable::bind<&AndroidInterface::LeaderBoardScoreCallback>("LeaderBoardScoreCallback"),
            MethodTable::bind<&AndroidInterface::LoadStarDataCallBack>("LoadStarDataCallBack"),
            MethodTable::bind<&AndroidInterface::LoadScoreDataCallBack>("LoadScoreDataCallBack"),
        });
    return table;
}

// Null also when GameInterface is empty.
AndroidInterface* AndroidInterface::current() {
    return dynamic_cast<AndroidInterface*>(GameData::GameInterface.get());
}

void AndroidInterface::start() {
    // Named here as well as in init(), which is not called from here while the debug switch is on;
    // calls by name need the name either way.
    object().setName(OBJECT_NAME);
    if (!GameData::IsDebug)
        init();
}

// May be called again and again: once the activity is set it returns at once. Under the debug
// switch the activity stays empty, so sendCommand() comes back here for each command.
void AndroidInterface::init() {
    if (activity)
        return;
    object().setName(OBJECT_NAME);
    if (GameData::IsDebug)
        return;
    activity = &DesktopActivity::running(runtime());
}

void AndroidInterface::sendCommand(const std::string& command, const std::string& argument) {
    if (!activity)
        init();
    // The debug switch keeps the command from the phone: the log says what it would have been.
    debugLog("phone: " + printable(command) + " \"" + printable(argument) + "\"");
    if (GameData::IsDebug || !activity)
        return;
    activity->onEvent(command, argument);
}

void AndroidInterface::ShowMoreGame() {
    sendCommand("MoreGame", "vesk");
}

void AndroidInterface::ShowLeaderBoard() {
    runtime().log().info("ShowLeaderBoard");
    sendCommand("ShowLeaderBoard", "vesk");
}

void AndroidInterface::SubmitScoreAuto(int index, int best) {
    // recordSubmission() decides whether the score goes out; on false nothing is sent.
    if (recordSubmission(index, best))
        sendCommand(SUBMIT_SCORE_COMMAND, std::to_string(best));
}

void AndroidInterface::OpenGooglePlay(const std::string& url) {
    sendCommand("OpenGooglePlay", url);
}
void AndroidInterface::TostMessage(const std::string& msg) {
    sendCommand("TostMessage", msg);
}
void AndroidInterface::ShowFeedBack() {
    sendCommand("FeedBack", "vesk");
}
void AndroidInterface::ShowFaceBook() {
    sendCommand("FaceBook", "vesk");
}
void AndroidInterface::ShowTwitter() {
    sendCommand("Twitter", "vesk");
}
void AndroidInterface::ShowShare() {
    sendCommand("Share", "vesk");
}
void AndroidInterface::ShowInterstitial() {
    sendCommand("Interstitial", "vesk");
}
void AndroidInterface::HideAd() {
    sendCommand("HideAds", "vesk");
}
void AndroidInterface::ShowAd() {
    sendCommand("ShowAds", "vesk");
}
void AndroidInterface::ShowWindows(const std::string& /*title*/, const std::string& content) {
    sendCommand("ShowWindows", content);
}
void AndroidInterface::GetNetWorkState() {
    sendCommand("GetNetWork", "vesk");
}
void AndroidInterface::SaveStarData(const std::string& data) {
    sendCommand("SaveStarString", data);
}
void AndroidInterface::SaveScoreData(const std::string& data) {
    sendCommand("SaveScoreString", data);
}

void AndroidInterface::CallBackNetState(const Value& State) {
    // The text "0" alone means no network. Another text, or a value that is not a string, counts
    // as available.
    GameData::NetAvailable = State.isString() && State.asString() == "0" ? 0 : 1;
}

void AndroidInterface::BackUmengData(const Value& Value) {
    // Another answer leaves the flag as it was; it is never cleared here.
    if (Value.isString() && Value.asString() == "1") {
        GameData::earn_gem = 1;
        GameData::SaveIntPrefs("earn_gem", 1);
    }
}

void AndroidInterface::BackUserNameData(const Value& Value) {
    // An empty name keeps the one already held and saved.
    if (Value.isString() && !Value.asString().empty()) {
        GameData::UserEmails = Value.asString();
        GameData::SaveStringPrefs("UserEmails", GameData::UserEmails);
    }
}

void AndroidInterface::LeaderBoardScoreCallback(const Value& score) {
    const std::string& text = score.asString();
    int value = 0;
    // The whole text has to be one positive int: "120" passes, while "120 " and "12a" stop before
    // the end and "99999999999" is out of range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0 ||
        GameData::SubmitHighScore.empty() || GameData::HIGHSCORE.empty())
        return;
    // Both records can rise here but never fall. With 150 submitted and a local best of 80, an
    // answer of 120 leaves the first alone, lifts the second to 120 and sets GemChange.
    if (GameData::SubmitHighScore[0] < value)
        GameData::SubmitHighScore[0] = value;
    if (GameData::HIGHSCORE[0] < value) {
        GameConfig::GemChange = true;
        GameData::HIGHSCORE[0] = value;
    }
    GameData::saveHighSore(0, false);
}

void AndroidInterface::LoadStarDataCallBack(const Value& /*StarStr*/) {}
void AndroidInterface::LoadScoreDataCallBack(const Value& /*ScoreStr*/) {}

} // namespace glint
