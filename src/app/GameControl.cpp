/*
 * Switches the game between its pages and starts the game's shared services. Navigation keeps the
 * old page in PreGameView, builds the new one beside it and slides the camera across. The slide's
 * end calls ChangeSceneComplete, which clears the old page, recentres the new one and only then
 * runs its OnInit. start() must set up the data and the phone bridge before the first page, which
 * goes through the same steps without a slide. A delayed timer later asks for the online
 * configuration, and pausing or quitting sends unsent scores.
 */
#include "app/GameControl.h"

#include "app/PageInterface.h"
#include "board/publicMethods.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/IntervalTimer.h"
#include "display/MusicManage.h"
#include "display/ScreenAdaptation.h"
#include "display/SoundManage.h"
#include "display/UpdateEvent.h"
#include "platform/PhoneInterface.h"
#include "runtime/Runtime.h"
#include "windows/FlowAds.h"

namespace glint {

// The page id left by the last navigation, and the id in use. Ids count from 1, so 0 means no page
// has been asked for yet.
int GameControl::GAME_BEFORE_STATE = 0;
int GameControl::GAME_STATE = 0;

// The slide's tween and the start-up timer call these methods by name, so the strings here must
// match those passed in MoveScene() and start().
const MethodTable& GameControl::methods() {
    static const MethodTable table(
        nullptr, {
                     MethodTable::bind<&GameControl::ChangeSceneComplete>("ChangeSceneComplete"),
                     MethodTable::bind<&GameControl::CheckServiceData>("CheckServiceData"),
                 });
    return table;
}

SceneObject& GameControl::camera() const {
    return CameraObject ? CameraObject->object() : object();
}

void GameControl::start() {
    Runtime& rt = runtime();
    GameData::InitAry();
    if (GameData::Platform != GameConfig::IPHONE)
        GameData::Phone_UUID = rt.deviceId();
    if (GameData::IsDebug)
        GameData::Phone_UUID = "vesk312";
    GameConfig::init();

    // The flag is static, so a second controller started in the same process neither builds
    // another bridge nor loads the game data again.
    if (!GameData::Init) {
        GameData::Init = true;
        const Template* bridgeTemplate =
            GameData::Platform == GameConfig::IPHONE ? IpInterface : AndInterface;
        if (bridgeTemplate) {
            // The bridge lives for the whole process, beside the controller rather than under it.
            SceneObject& bridgeObject = rt.instantiate(*bridgeTemplate);
            if (auto* bridge = bridgeObject.get<PhoneInterface>()) {
                GameData::GameInterface = bridge;
                bridge->init();
                bridge->Control = this;
            }
        }
        GameData::InitGameData(publicMethods::GetTimes());
    }
    ApplySoundChoices();

    if (CameraObject)
        CameraObject->init();
    if (FlowAdsObject)
        FlowAdsObject->Init();

    GAME_STATE = MENU_INDEX;
    // PreGameView is empty here, so the menu is placed and initialised within this call.
    MoveScene("Come", Params::make());

    if (!Time_link)
        return;
    SceneObject& timerObject = rt.instantiate(*Time_link, &object());
    timerObject.setName("Timer_" + std::to_string(IntervalTimer::ID));
    DelayTimer = timerObject.get<IntervalTimer>();
    if (DelayTimer) {
        // One call to CheckServiceData after 0.3 seconds, by name on this object.
        DelayTimer->ClearInterval();
        DelayTimer->StartIntervalOneTime("CheckServiceData", nullptr, &object(), 0.3f, 0);
    }
}

void GameControl::navigate(int Page_id, ParamsPtr Para, const char* direct) {
    // A page asked for during a slide would leave the page being left undisposed for good: the slide
    // under way finishes first, and the request is dropped.
    if (sliding()) {
        runtime().log().debug("GameControl: a slide is running, page " + std::to_string(Page_id) +
                              " is not opened");
        return;
    }
    // Emptying CurGameView makes MoveScene() build a fresh page, even when the id asked for is the
    // one already open.
    PreGameView = CurGameView;
    CurGameView = ObjectRef();
    GAME_BEFORE_STATE = GAME_STATE;
    GAME_STATE = Page_id;
    if (!Para)
        Para = Params::make();
    ChangeScene(true, direct, Para);
}

void GameControl::GoToPage(int Page_id, ParamsPtr Para) {
    navigate(Page_id, std::move(Para), "Come");
}

void GameControl::BackToPage(int Page_id, ParamsPtr Para) {
    navigate(Page_id, std::move(Para), "Back");
}

void GameControl::BackChangePage(const std::string& page, ParamsPtr Para) {
    if (page == "menu")
        BackToPage(MENU_INDEX, Para ? std::move(Para) : Params::make());
}

void GameControl::LevelSelectHandle(int /*lev*/) {
    GoToPage(MAIN_INDEX, Params::make());
}

// Called twice for a slide: with move true to begin it, then with false from ChangeSceneComplete()
// to finish it.
void GameControl::ChangeScene(bool move, const std::string& MoveDirect, const ParamsPtr& Para) {
    if (move) {
        MoveScene(MoveDirect, Para);
        return;
    }
    // The old page goes first. The new page and the camera then return to x = 0 in the same call,
    // so the picture doesn't jump; the camera keeps its height.
    ChearBeforeScene();
    if (SceneObject* page = CurGameView.get())
        page->setPosition({0, 0, 0});
    SceneObject& cam = camera();
    cam.setPosition({0, cam.position().y, -10});
    InitCurentScene(Para);
}

void GameControl::MoveScene(const std::string& direct, const ParamsPtr& Para) {
    if (!CurGameView.get()) {
        // Page 1 is Pages[0]. State 0 gives index -1, which counts as no template, as does an id
        // past the end.
        const int index = GAME_STATE - 1;
        const Template* page = index >= 0 && index < static_cast<int>(Pages.size()) ? Pages[index] : nullptr;
        if (!page) {
            runtime().log().error("GameControl: no page template for state " + std::to_string(GAME_STATE));
            return;
        }
        CurGameView = &runtime().instantiate(*page, &object());
    }
    float W = CoordinateSystem::Game_Width;
    if (direct == "Come") {
        if (!PreGameView.get()) {
            ChangeScene(false, "Come", Para);
            return;
        }
    } else if (direct == "Back") {
        W = -W;
    } else {
        return;
    }
    SceneObject& page = *CurGameView.get();
    // The page waits one game width aside and the camera travels to it. With a width of 6, it
    // stands at x = 6 for "Come" and at -6 for "Back".
    page.setPosition({W, 0, page.position().z});
    // Para travels with the tween, so the new page gets its parameters only once the slide ends.
    Tween::moveX(camera(), W,
                 {.time = SLIDE_TIME,
                  .completeTarget = &object(),
                  .onComplete = "ChangeSceneComplete",
                  .completeParams = Para});
}

void GameControl::ChangeSceneComplete(const ParamsPtr& Para) {
    ChangeScene(false, "Come", Para);
}

void GameControl::ChearBeforeScene() {
    SceneObject* before = PreGameView.get();
    if (!before)
        return;
    if (FlowAdsObject)
        FlowAdsObject->HideFlowAds();
    // A page with a PageInterface does its own teardown; any other object is simply destroyed.
    if (auto* page = before->get<PageInterface>())
        page->Dispose();
    else
        before->destroy();
    PreGameView = ObjectRef();
}

void GameControl::InitCurentScene(const ParamsPtr& Para) {
    SceneObject* current = CurGameView.get();
    if (!current)
        return;
    if (auto* page = current->get<PageInterface>())
        page->OnInit(this, GAME_STATE, Para);
}

void GameControl::CheckServiceData() {
    if (DelayTimer) {
        DelayTimer->ClearInterval();
        DelayTimer->Dispose();
    }
    DelayTimer = {};
    GameData::RequestSceneData();
    if (!GameData::needUpdateOnline)
        return;
    if (auto* bridge = dynamic_cast<PhoneInterface*>(GameData::GameInterface.get())) {
        // Listening comes before the request, so a reply that arrives at once is still heard.
        bridge->addEventListener("Event_UpdateComplete",
                                 Listener::of(this, &GameControl::UpdateVeskOnlineComplete));
        bridge->UpdateOnlineConfig();
    }
}

void GameControl::UpdateVeskOnlineComplete(const EventObject& event) {
    const UpdateEvent* update = event.dataAs<UpdateEvent>();
    // The unit text needs at least 11 characters: one of 10 leaves the timer running.
    if (update && update->state == "success" && GameData::IAd_Show == 1 && GameData::IAd_Unit.size() > 10 &&
        UpdateEventTimer)
        UpdateEventTimer->ClearInterval();
}

void GameControl::ApplySoundChoices() {
    if (MusicManage* music = Music.get())
        GameData::music ? music->UnMute() : music->Mute();
    if (SoundManage* sound = Sound.get())
        GameData::sound ? sound->UnMute() : sound->Mute();
}

bool GameControl::scoresToSend() {
    const auto& pending = GameData::CanSubmitToServer;
    const auto index = static_cast<std::size_t>(GameData::levelMode_Index);
    // A negative mode index turns into a huge unsigned value and fails the bound, so only
    // GemChange can then ask for a save.
    return GameConfig::GemChange || (index < pending.size() && pending[index]);
}

void GameControl::onApplicationPause(bool pauseStatus) {
    // Coming back from a pause passes false and sends nothing.
    if (pauseStatus && scoresToSend())
        GameData::SaveDataToServer();
}

void GameControl::onApplicationQuit() {
    if (!scoresToSend())
        return;
    runtime().log().info("OnApplicationQuit===C");
    GameData::SaveDataToServer();
}

} // namespace glint
