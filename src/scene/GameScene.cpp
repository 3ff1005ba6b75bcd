/*
 * Assembles the game in a Runtime and can then drive it straight to the game page. The build goes
 * from layers to pictures and clips, then templates, then the standing objects, because later
 * steps fetch earlier ones by name and keep the pointers. Most of those threads end in
 * GameControl, which receives the pages, camera fitting, sound, music and phone bridges. openGame
 * expects a Runtime that build has already filled.
 */
#include "scene/GameScene.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/MusicManage.h"
#include "display/ScreenAdaptation.h"
#include "display/SoundManage.h"
#include "platform/AndroidInterface.h"
#include "platform/GameCenter.h"
#include "platform/IphoneInterface.h"
#include "runtime/AudioOutput.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "scene/BoardScene.h"
#include "scene/ClipSynth.h"
#include "scene/EffectScene.h"
#include "scene/LeaderboardScene.h"
#include "scene/PageScene.h"
#include "scene/PromoScene.h"
#include "scene/SceneKit.h"
#include "scene/WindowScene.h"
#include "windows/FlowAds.h"

#include <string>

namespace glint {

namespace {

// ClipSynth::load passes over a WAV file at another rate and renders the clip instead, so the
// files must be written at this rate to spare the start-up that work.
constexpr int SAMPLE_RATE = GameScene::SAMPLE_RATE;

// Sizes in design pixels, as drawn.
constexpr SceneKit::Art ART[] = {
    {"background", 480, 800}, {"button", 200, 64},       {"button_round", 64, 64}, {"icon_pause", 64, 64},
    {"window", 400, 420},     {"badge_record", 160, 80}, {"logo", 400, 120},       {"focus_round", 84, 84},
    {"focus_pill", 220, 84},  {"focus_slim", 210, 50},   {"focus_short", 160, 50},
};

// Registers a clip under each name ClipSynth knows. An empty soundsDir is fine: the clips are then
// synthesised.
void registerContent(Runtime& rt, const std::string& soundsDir) {
    SceneKit::addArt(rt, ART);
    for (const std::string& name : ClipSynth::clipNames())
        rt.addClip({name, SAMPLE_RATE, ClipSynth::load(name, SAMPLE_RATE, soundsDir)});
}

// For board and effects alike, content precedes the templates that use it. The board goes first,
// as the effects need "Timer_link" to exist.
void registerTemplates(Runtime& rt) {
    BoardScene::registerContent(rt);
    BoardScene::registerTemplates(rt);
    EffectScene::registerContent(rt);
    EffectScene::registerTemplates(rt);
    rt.addTemplate({"Empty", [](SceneObject&) {}});
}

} // namespace

void GameScene::build(Runtime& rt, const std::string& soundsDir) {
    // Zero is taken to mean not yet set up, so a configuration already in place is kept.
    if (GameConfig::Block_num == 0)
        GameConfig::init();
    rt.setSortingLayers({"Default", "Background", "GroundLayer", "Block", "Effect", "UI", "Windows", "wins",
                         "FlowAd", "PopWin", "PopWin1", "Board", "Toast"});
    registerContent(rt, soundsDir);
    registerTemplates(rt);
    // Comes after the effects, whose templates the game page uses.
    BoardScene::registerPage(rt);

    SceneObject& cameraObject = rt.create("MainCamera");
    auto& camera = cameraObject.add<Camera>();
    camera.orthographicSize = 4;
    cameraObject.setPosition({0, 0, 0});
    rt.setMainCamera(&camera);
    auto& fitting = cameraObject.add<ScreenAdaptation>();

    SceneObject& soundObject = rt.create("SoundManage");
    soundObject.add<AudioOutput>();
    auto& sound = soundObject.add<SoundManage>();
    // Needs the clips registered above.
    sound.takeClips(rt);

    SceneObject& musicObject = rt.create("MusicManage");
    // The tune has an output of its own, apart from the one for sound effects, so looping it does
    // not affect them. The loop joins smoothly because the clip's last sample runs on into its
    // first.
    auto& tune = musicObject.add<AudioOutput>();
    tune.clip = rt.clip("Tune");
    tune.loop = true;
    auto& music = musicObject.add<MusicManage>();

    // 240, 400 is the middle of the 480 x 800 design area.
    SceneKit::spriteAt(rt, "BackGround", nullptr, rt.texture("background"), "Background", 240, 400);

    PageScene::registerCommon(rt);
    PageScene::registerPages(rt);
    WindowScene::registerTemplates(rt);
    LeaderboardScene::registerTemplates(rt);

    // The controller starts the game on its first frame, with the menu.
    SceneObject& controlObject = rt.create("GameControl");
    auto& control = controlObject.add<GameControl>();
    // The position is the page index passed to GoToPage, so "MainPage" must stay at
    // GameControl::MAIN_INDEX. The lookups need the page registrations above.
    control.Pages = {rt.templateNamed("MenuPage_link"), rt.templateNamed("MainPage"),
                     rt.templateNamed("HelpPage_link"), rt.templateNamed("HighPage_link")};
    control.CameraObject = &fitting;
    control.Music = &music;
    control.Sound = &sound;
    control.Time_link = rt.templateNamed("Timer_link");
    control.FlowAdsObject = &PromoScene::makeFlowAds(rt);
    rt.create("FocusRing").add<FocusRing>().Control = &control;
    // The bridges to the phone: the phone's answers come by name to the object "AndroidManager".
    control.AndInterface = &rt.addTemplate(
        {AndroidInterface::OBJECT_NAME, [](SceneObject& root) { root.add<AndroidInterface>(); }});
    // Registered before the iPhone bridge, which captures its pointer.
    const Template* gameCenter =
        &rt.addTemplate({"GameCenter_link", [](SceneObject& root) { root.add<GameCenter>(); }});
    control.IpInterface = &rt.addTemplate({"IphoneManager", [gameCenter](SceneObject& root) {
                                               root.add<IphoneInterface>().GameCenter_link = gameCenter;
                                           }});
}

// Returns null if there is no controller, no current page, or a current page without a MainPage.
MainPage* GameScene::openGame(Runtime& rt) {
    // Lets the controller have its first frame, in which it opens the menu; GoToPage then moves on
    // from there.
    rt.step();
    SceneObject* controlObject = rt.find("GameControl");
    GameControl* control = controlObject ? controlObject->get<GameControl>() : nullptr;
    if (!control)
        return nullptr;
    control->GoToPage(GameControl::MAIN_INDEX, nullptr);
    // Runs past the end of the slide to allow for rounding in t: a slide lasting 10 steps gets
    // about 12.
    for (float t = 0; t <= GameControl::SLIDE_TIME + Runtime::DEFAULT_STEP; t += Runtime::DEFAULT_STEP)
        rt.step();
    SceneObject* page = control->CurGameView.get();
    return page ? page->get<MainPage>() : nullptr;
}

} // namespace glint
