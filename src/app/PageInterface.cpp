/*
 * Holds the behaviour that pages share: setup, sound switching, navigation clicks and the two
 * promotional popups. A popup request passes a chain of conditions, and only then is a popup built
 * from one of the element lists below. When it closes, the name of the pressed button comes back
 * to PopUpCloseHandle, which records the player's choice and may open a store page or a thank-you
 * popup. PopupObj links these steps: while it is set, further requests are refused. The controller
 * and the phone bridge may both be absent, and the actions that need them are then skipped.
 */
#include "app/PageInterface.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "board/publicMethods.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "display/MusicManage.h"
#include "display/SoundManage.h"
#include "platform/AndroidInterface.h"
#include "platform/IphoneInterface.h"
#include "platform/PhoneInterface.h"
#include "runtime/Runtime.h"
#include "windows/Popup.h"
#include "windows/poppara.h"

#include <vector>

namespace glint {

namespace {

// The three popups, top to bottom: element kind, picture index, button name.
const std::vector<poppara> RATE_POPUP = {
    {0, 0, ""}, {1, 0, ""}, {2, 0, "like"}, {2, 1, "nolike"}, {3, 2, "close"}};
const std::vector<poppara> THANKS_POPUP = {{0, 0, ""}, {1, 1, ""}, {3, 2, "close"}};
// The button name "view" is matched as text in PopUpCloseHandle, so the two must change together.
const std::vector<poppara> TUIJIAN_POPUP = {{0, 2, ""}, {4, 0, ""}, {2, 3, "view"}, {3, 2, "close"}};

// Gives null when no interface is set or it is of another type, so callers test the result before
// using it.
PhoneInterface* bridge() {
    return dynamic_cast<PhoneInterface*>(GameData::GameInterface.get());
}

} // namespace

const MethodTable& PageInterface::methods() {
    static const MethodTable table(
        nullptr, {
                     MethodTable::bind<&PageInterface::OnBackKey>(FocusRing::BACK_KEY),
                     MethodTable::bind<&PageInterface::OnPauseKey>(FocusRing::PAUSE_KEY),
                     MethodTable::bind<&PageInterface::OnNewGameKey>(FocusRing::NEW_GAME_KEY),
                 });
    return table;
}

// The init flag is raised before OnPageInit runs and is not lowered again here, so a page object
// is set up once in its life.
void PageInterface::OnInit(GameControl* game, int index, const ParamsPtr& Para) {
    if (init)
        return;
    init = true;
    Control = game;
    PAGE_INDEX = index;
    OnPageInit(Para);
}

void PageInterface::MusicSelectHandle() {
    if (MusicManage* music = Control ? Control->Music.get() : nullptr)
        GameData::music ? music->UnMute() : music->Mute();
}

void PageInterface::SoundSelectHandle() {
    if (SoundManage* sound = Control ? Control->Sound.get() : nullptr)
        GameData::sound ? sound->UnMute() : sound->Mute();
}

void PageInterface::playClick(float volume) const {
    if (SoundManage* sound = Control ? Control->Sound.get() : nullptr)
        sound->PlaySound(GameConfig::BubbleClip, volume, 0);
}

int PageInterface::drawTenth() const {
    // Not a rule of the board: a popup asked for must not change the jewels that a seed deals.
    return runtime().visualRandom().range(0, 10);
}

void PageInterface::toggleSound(const ObjectRef& cross) {
    playClick();
    // Turning sound off goes: click still heard, setting becomes false and is saved, cross
    // appears, effects are muted.
    GameData::sound = !GameData::sound;
    GameData::SaveSoundChoices();
    showSoundCross(cross);
    SoundSelectHandle();
}

void PageInterface::showSoundCross(const ObjectRef& cross) {
    if (SceneObject* o = cross.get())
        o->setActive(!GameData::sound);
}

void PageInterface::clickGoTo(int pageIndex) {
    playClick();
    if (Control)
        Control->GoToPage(pageIndex, nullptr);
}

void PageInterface::clickBackTo(int pageIndex) {
    playClick();
    if (Control)
        Control->BackToPage(pageIndex, nullptr);
}

void PageInterface::clickShowLeaderBoard() {
    playClick();
    GameData::ShowLeaderBoard();
}

void PageInterface::moveLocalAll(std::initializer_list<ObjectRef> objects, float amount) {
    for (const ObjectRef& o : objects)
        if (SceneObject* target = o.get())
            MoveLocalBy(*target, amount);
}

void PageInterface::FeedBackHandle() {
    playClick();
    if (PhoneInterface* phone = bridge())
        phone->ShowFeedBack();
}

void PageInterface::FaceBookHandle() {
    playClick();
    if (PhoneInterface* phone = bridge())
        phone->ShowFaceBook();
}

// Asking has a side effect: a true answer stores the current time and so starts the next gap.
// Callers therefore put it last in their conditions, so that a popup refused for another reason
// does not use up its turn. With a gap of 10000 and a last time of 50000, 59999 is refused, while
// 60000 passes and is stored.
bool PageInterface::enableAfter(const char* key, int gap) {
    if (GameData::NetAvailable == 0)
        return false;
    const int last = GameData::ReadIntPrefs(key, 0);
    const int now = publicMethods::GetTimes();
    if (now - last < gap)
        return false;
    GameData::SaveIntPrefs(key, now);
    return true;
}

bool PageInterface::EnablePopRate() {
    return enableAfter("LastPopRateTimes", PopRateTime);
}

bool PageInterface::EnablePopTui() {
    return enableAfter("LastPopTuiTimes", PopTuiTime);
}

void PageInterface::debugPopLog(const char* what) const {
    if (GameData::IsDebug)
        runtime().log().debug(std::string(what) + "============" + GameData::RateAppId +
                              "====" + std::to_string(GameData::Rated));
}

void PageInterface::openPopup(const std::vector<poppara>& elements) {
    if (!PopUp_link)
        return;
    // The popup is made as a child of the page's own object.
    SceneObject& o = runtime().instantiate(*PopUp_link, &object());
    PopupObj = o.get<Popup>();
    // A template without a Popup component leaves PopupObj null, so the stray object is removed
    // and later requests are not blocked.
    if (!PopupObj) {
        o.destroy();
        return;
    }
    // The popup gets its page before init builds the elements.
    PopupObj->Game = this;
    PopupObj->init(elements);
}

void PageInterface::ShowPopUpRate(bool Show) {
    if (GameData::Platform != GameConfig::IPHONE)
        return;
    debugPopLog("ShowPopUpRate");
    if (PopupObj)
        return;
    // Show set to true skips only this draw, not the conditions after it. A rate of 3 lets draws
    // 0, 1 and 2 through, 0 lets none through and 10 lets all through.
    if (!Show && drawTenth() >= GameData::tuijian_Rate)
        return;
    if (GameData::RateAppId.empty() || GameData::Rated == 1 || !EnablePopRate())
        return;
    openPopup(RATE_POPUP);
}

// Works like the rating popup but on every platform, and it also needs an icon and an app id to
// recommend.
void PageInterface::showTuijianApp(bool Show) {
    debugPopLog("showTuijianApp");
    if (PopupObj)
        return;
    if (!Show && drawTenth() >= GameData::tuijian_Rate)
        return;
    if (GameData::tujian_icon.empty() || GameData::tujian_appId.empty() ||
        GameData::ReadIntPrefs(GameData::tujian_appId + "_tui", 0) == 1 || !EnablePopTui())
        return;
    openPopup(TUIJIAN_POPUP);
}

void PageInterface::ShowThanksPop() {
    if (PopupObj)
        return;
    openPopup(THANKS_POPUP);
}

bool PageInterface::enableTuijian() const {
    return !GameData::tujian_appId.empty() && GameData::ReadIntPrefs(GameData::tujian_appId + "_tui", 0) != 1;
}

void PageInterface::viewTuijianApp() {
    // The mark is kept for each app id, so "abc" is stored under "abc_tui" and a different
    // recommended app can still be offered. It is saved before the store opens, so the choice is
    // kept even if no bridge is there to open it.
    GameData::SaveIntPrefs(GameData::tujian_appId + "_tui", 1);
    if (GameData::Platform == GameConfig::IPHONE) {
        if (auto* iphone = dynamic_cast<IphoneInterface*>(bridge()))
            iphone->OpenAppleAppPage(GameData::tujian_appId);
    } else if (auto* android = dynamic_cast<AndroidInterface*>(bridge())) {
        android->OpenGooglePlay(GameData::tujian_appId);
    }
}

// Any name other than the three tested, such as "close", only removes the popup, so the same kind
// may come back after its gap.
void PageInterface::PopUpCloseHandle(const std::string& ButtonName) {
    if (PopupObj)
        PopupObj->Dispose();
    // This must be cleared before ShowThanksPop is called, which returns at once while a popup is
    // still held.
    PopupObj = {};
    if (ButtonName == "like" || ButtonName == "nolike") {
        // Both answers count as rated. The static value stops the rating popup at once, and the
        // saved one keeps the choice.
        GameData::Rated = 1;
        GameData::SaveIntPrefs("Rated", 1);
        if (ButtonName == "nolike")
            ShowThanksPop();
        else if (auto* iphone = dynamic_cast<IphoneInterface*>(bridge()))
            iphone->OpenRatePage();
    } else if (ButtonName == "view") {
        viewTuijianApp();
    }
}

void PageInterface::Dispose() {
    // Control is dropped first, so a handler that still runs on this page finds no controller and
    // neither plays a sound nor changes the page.
    Control = {};
    object().destroy();
}

} // namespace glint
