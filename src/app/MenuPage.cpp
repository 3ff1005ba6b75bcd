/*
 * Runs the menu, from which the other pages are reached. Setup attaches the button listeners,
 * starts the icon animation and may open one of two popups, and start then sets the sound cross
 * and the layout. The handlers hold no state of their own: they pass a page number or a request to
 * the shared page code, which plays the click first.
 */
#include "app/MenuPage.h"

#include "app/GameControl.h"
#include "data/GameData.h"
#include "display/BaseSpriteAnim.h"
#include "display/ScreenAdaptation.h"
#include "runtime/Runtime.h"
#include "windows/FlowAds.h"

namespace glint {

// No key is bound here, so the back key falls through to the base's empty handler.
const MethodTable& MenuPage::methods() {
    static const MethodTable table(&PageInterface::methods(), {});
    return table;
}

void MenuPage::OnPageInit(const ParamsPtr& /*Para*/) {
    PageName = "MenuPage";

    listen(PlayButton, this, &MenuPage::PlayHandle);
    listen(RankButton, this, &MenuPage::RankHandle);
    listen(HelpBtn, this, &MenuPage::HelpHandle);
    listen(HighBtn, this, &MenuPage::HighHandle);
    listen(FaceBookBtn, this, &MenuPage::FaceBookHandle);
    listen(SoundButton, this, &MenuPage::SoundBtnHandle);

    if (Icon_Anim)
        Icon_Anim->init(Params::make({{"Type", 4}, {"StartDelay", 0.5f}, {"CenterPaused", 8.0f}}));

    // This draw only picks the kind: 0 to 4 tries the rating popup, 5 to 9 the recommended app.
    // Passing false makes the chosen method draw again against tuijian_Rate, so with a rate of 3
    // each kind gets past both draws about 15 times in 100, before its other conditions.
    if (drawTenth() <= 4)
        ShowPopUpRate(false);
    else
        showTuijianApp(false);

    if (Control && Control->FlowAdsObject)
        Control->FlowAdsObject->ShowFlowAds(410, 60);
}

void MenuPage::start() {
    showSoundCross(SoundX);
    Adaptation();
}

void MenuPage::Adaptation() {
    if (GameData::IsDebug)
        GameData::InAdShow = 1;
    const float clip = ScreenAdaptation::clip_height;
    // The buttons move by one and a half clips and the two objects below by two: a clip of 0.2
    // gives 0.3 and 0.4.
    moveLocalAll({PlayButton.objectRef(), RankButton.objectRef(), HelpBtn.objectRef(), HighBtn.objectRef()},
                 clip * 3 * 0.5f);
    moveLocalAll({BianButton, LineButton}, clip * 2);
}

void MenuPage::PlayHandle() {
    clickGoTo(GameControl::MAIN_INDEX);
}

void MenuPage::RankHandle() {
    clickShowLeaderBoard();
}

void MenuPage::HelpHandle() {
    clickGoTo(GameControl::HELP_INDEX);
}

void MenuPage::HighHandle() {
    clickGoTo(GameControl::HIGH_INDEX);
}

void MenuPage::MoreHandle() {
    playClick();
    GameData::ShowMoreGame();
}

void MenuPage::SoundBtnHandle() {
    toggleSound(SoundX);
}

void MenuPage::Dispose() {
    // The play listener is detached first, because the base call destroys the page's object.
    unlisten(PlayButton, this, &MenuPage::PlayHandle);
    PageInterface::Dispose();
}

} // namespace glint
