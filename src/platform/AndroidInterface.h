#pragma once

#include "platform/PhoneInterface.h"
#include "runtime/MethodTable.h"

#include <string>

namespace glint {

class DesktopActivity;

// The Android bridge. Every request is one call of the activity's "onEvent" with a command and an
// argument; with the debug switch on, none is sent. The phone answers through the callbacks below,
// called by name on this object, which is therefore named "AndroidManager".
class AndroidInterface : public PhoneInterface {
public:
    static constexpr const char* OBJECT_NAME = "AndroidManager";
    // The command that hands a score to the leaderboard ends in a NUL: 16 characters in all.
    static const std::string SUBMIT_SCORE_COMMAND;

    static const MethodTable& methods();
    // The running bridge when it is the Android one, else null.
    static AndroidInterface* current();

    // The running activity; empty until init() has found it.
    Ref<DesktopActivity> activity;

    void start() override;
    void init() override;

    void ShowMoreGame() override;
    void ShowLeaderBoard() override;
    // Hands the best score to the leaderboard when it is new there, and marks it for the server.
    void SubmitScoreAuto(int index, int best) override;
    void OpenGooglePlay(const std::string& url);
    void TostMessage(const std::string& msg) override;
    void ShowFeedBack() override;
    void ShowFaceBook() override;
    void ShowTwitter() override;
    void ShowShare() override;
    void ShowInterstitial() override;
    void HideAd() override;
    void ShowAd() override;
    // Only the content goes to the phone.
    void ShowWindows(const std::string& title, const std::string& content) override;
    void GetNetWorkState() override;
    void SaveStarData(const std::string& data) override;
    void SaveScoreData(const std::string& data) override;

    // The phone's answers, each with one text (or none).
    void CallBackNetState(const Value& State);
    void BackUmengData(const Value& Value);
    void BackUserNameData(const Value& Value);
    void LeaderBoardScoreCallback(const Value& score) override;
    void LoadStarDataCallBack(const Value& StarStr);
    void LoadScoreDataCallBack(const Value& ScoreStr);

private:
    void sendCommand(const std::string& command, const std::string& argument);
};

} // namespace glint
