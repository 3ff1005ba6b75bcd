#pragma once

#include "display/Sprite.h"
#include "runtime/EventObject.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"
#include "runtime/Ref.h"

#include <array>
#include <string>

namespace glint {

class AdS;
class FlowAds;
class IntervalTimer;
class MusicManage;
class ScreenAdaptation;
class SoundManage;
struct Template;

// Starts the game and moves the player from page to page. One page exists at a time, except during a
// slide: the new page is made beside the current one, the camera slides over in 0.5 s, then the old page
// is disposed of and the new one and the camera move back to the centre together.
class GameControl : public Sprite {
public:
    static const MethodTable& methods();

    // Page state numbers.
    static constexpr int MENU_INDEX = 1;
    static constexpr int MAIN_INDEX = 2;
    static constexpr int HELP_INDEX = 3;
    static constexpr int HIGH_INDEX = 4;
    static int GAME_BEFORE_STATE;
    static int GAME_STATE;

    // How long the camera takes from page to page, in seconds.
    static constexpr float SLIDE_TIME = 0.5f;

    // Set in the scene.
    const Template* AndInterface = nullptr;
    const Template* IpInterface = nullptr;
    Ref<FlowAds> FlowAdsObject;
    // Entry n - 1 is the template of page state n.
    std::array<const Template*, 4> Pages{};
    Ref<ScreenAdaptation> CameraObject;
    Ref<MusicManage> Music;
    Ref<SoundManage> Sound;
    // Set by the controller.
    ObjectRef PreGameView;
    ObjectRef CurGameView;
    const Template* Time_link = nullptr;
    Ref<IntervalTimer> UpdateEventTimer;
    Ref<IntervalTimer> DelayTimer;
    const Template* adView_link = nullptr;
    Ref<AdS> adViewObj;

    // The start-up step.
    void start() override;
    void GoToPage(int Page_id, ParamsPtr Para);
    void BackToPage(int Page_id, ParamsPtr Para);
    void BackChangePage(const std::string& page, ParamsPtr Para);
    void LevelSelectHandle(int lev);
    void ChangeScene(bool move, const std::string& MoveDirect, const ParamsPtr& Para);
    void MoveScene(const std::string& direct, const ParamsPtr& Para);
    void ChangeSceneComplete(const ParamsPtr& Para);
    void ChearBeforeScene();
    void InitCurentScene(const ParamsPtr& Para);
    void CheckServiceData();
    void UpdateVeskOnlineComplete(const EventObject& event);
    void onApplicationPause(bool pauseStatus) override;
    void onApplicationQuit() override;
    void CreateAd() {}
    void ShowAd() {}
    void HideAd() {}
    void ShowInterstitial() {}

    // Mutes or unmutes the music and the sound effects as GameData's choices say.
    void ApplySoundChoices();

    // A slide is running: the page being left is still there.
    bool sliding() const { return PreGameView.get() != nullptr; }
    // Scores or gems changed that the server has not had yet.
    static bool scoresToSend();

private:
    void navigate(int Page_id, ParamsPtr Para, const char* direct);
    SceneObject& camera() const;
};

} // namespace glint
