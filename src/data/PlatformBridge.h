#pragma once

#include "runtime/Component.h"

#include <string>

namespace glint {

// What the saved data asks of the running platform's bridge: the leaderboard, adverts and message screens,
// and the start of the registration, network and score-upload traffic. The bridges of the platform layer
// derive from it and override what their platform does; every operation here does nothing.
class PlatformBridge : public Component {
public:
    virtual void ShowLeaderBoard() {}
    virtual void ShowMoreGame() {}
    virtual void HideAd() {}
    virtual void ShowAd() {}
    virtual void ShowInterstitial() {}
    virtual void TostMessage(const std::string& /*msg*/) {}
    virtual void ShowWindows(const std::string& /*title*/, const std::string& /*content*/) {}
    // Hands `best`, the best score of this score type, to the leaderboard when it is new there.
    virtual void SubmitScoreAuto(int /*index*/, int /*best*/) {}
    // The registration request of an unregistered device.
    virtual void RequestGameData() {}
    // Asks the phone for the network state.
    virtual void GetNetWorkState() {}
    // Uploads the best score with the star and score texts.
    virtual void SaveLeveStarAndScore(int /*score*/, const std::string& /*stardata*/,
                                      const std::string& /*scoredata*/) {}
};

} // namespace glint
