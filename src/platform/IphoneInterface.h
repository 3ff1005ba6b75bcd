#pragma once

#include "platform/PhoneInterface.h"

#include <string>

namespace glint {

class GameCenter;
struct Template;

// The iPhone bridge. It keeps the Android bridge's operations, but in this game most only check their
// conditions: nothing reaches the phone, and the leaderboard is the base's no-op. A leaderboard submission
// is recorded as on Android.
class IphoneInterface : public PhoneInterface {
public:
    // The running bridge when it is the iPhone one, else null.
    static IphoneInterface* current();

    // Set in the scene: a template carrying a GameCenter. Without one, init() makes a plain GameCenter.
    const Template* GameCenter_link = nullptr;
    // The GameCenter made by init().
    Ref<GameCenter> GameCenterObj;

    void init() override;
    void SubmitScoreAuto(int index, int best) override;
    // The rate page and an app's store page are the phone's to show; the game only checks that it has a
    // store id (6 characters at least) to show them with, and says whether it has.
    bool OpenRatePage();
    bool OpenAppleAppPage(const std::string& appleId);
    void ShowMoreGame() override;
    void SaveScoreData(const std::string& data) override;
    void SaveStarData(const std::string& data) override;
};

} // namespace glint
