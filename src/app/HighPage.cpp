/*
 * Shows the best score of the current score mode and sends button presses to the shared page
 * actions. The score is read once, during page setup, so a later change does not appear on a page
 * already open. Setup also attaches the listeners, while start sets the sound cross and shifts the
 * layout to fit the screen.
 */
#include "app/HighPage.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "data/GameData.h"
#include "display/GameScoreScript.h"
#include "display/ScreenAdaptation.h"
#include "runtime/Runtime.h"
#include "windows/FlowAds.h"

namespace glint {

// The back key is bound to the same handler as the back button, so both click and slide to the
// menu.
const MethodTable& HighPage::methods() {
    static const MethodTable table(&PageInterface::methods(),
                                   {MethodTable::bind<&HighPage::BackHandle>(FocusRing::BACK_KEY)});
    return table;
}

void HighPage::OnPageInit(const ParamsPtr& /*Para*/) {
    PageName = "HighPage";

    if (Num) {
        // The number display is initialised before it is given a value.
        Num->init();
        Num->setNumber(GameData::getHighScore(GameData::scoreMode_Index));
    }
    listen(PlayButton, this, &HighPage::PlayHandle);
    listen(BackButton, this, &HighPage::BackHandle);
    listen(FaceBookBtn, this, &HighPage::FaceBookHandle);
    listen(SoundButton, this, &HighPage::SoundBtnHandle);
    listen(RankButton, this, &HighPage::RankHandle);

    if (Control && Control->FlowAdsObject)
        Control->FlowAdsObject->ShowFlowAds(70, 60);
}

void HighPage::start() {
    showSoundCross(SoundX);
    Adaptation();
}

void HighPage::Adaptation() {
    // Each shift adds to the current position, so the flag keeps a repeated call from moving the
    // layout twice.
    if (Adapted)
        return;
    Adapted = true;
    const float clip = ScreenAdaptation::clip_height;
    moveLocalAll({PlayButton.objectRef(), BackButton.objectRef(), RankButton.objectRef()}, clip);
    moveLocalAll({BianButton, LineButton}, clip * 2);
}

void HighPage::PlayHandle() {
    clickGoTo(GameControl::MAIN_INDEX);
}

void HighPage::BackHandle() {
    clickBackTo(GameControl::MENU_INDEX);
}

void HighPage::RankHandle() {
    clickShowLeaderBoard();
}

void HighPage::SoundBtnHandle() {
    toggleSound(SoundX);
}

void HighPage::Dispose() {
    PageInterface::Dispose();
}

} // namespace glint
