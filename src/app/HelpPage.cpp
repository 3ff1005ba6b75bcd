#include "app/HelpPage.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "display/ScreenAdaptation.h"
#include "display/UFont.h"
#include "runtime/Runtime.h"
#include "windows/FlowAds.h"

namespace glint {

const std::array<const char*, 8> HelpPage::HELP_TEXT = {
    "DESTROY THE JEWELS BY CLICKING",
    " GROUPS WITH 3 JEWELS OF THE",
    "SAME KIND   IF YOU DESTROY",
    "A GROUP WITH AT LEAST 11 or",
    "  12 JEWELS OF THE SAME KIND",
    "THEN YOU WILL GET A BOMB",
    "BOMB WILL DESTROY",
    "SURROUNDING JEWELS",
};

const MethodTable& HelpPage::methods() {
    static const MethodTable table(&PageInterface::methods(),
                                   {MethodTable::bind<&HelpPage::BackHandle>(FocusRing::BACK_KEY)});
    return table;
}

void HelpPage::OnInit(GameControl* game, int index, const ParamsPtr& /*Para*/) {
    if (init)
        return;
    init = true;
    PageName = "HelpPage";
    PageInterface::OnInit(game, index);

    listen(PlayButton, this, &HelpPage::PlayHandle);
    listen(BackButton, this, &HelpPage::BackHandle);
    listen(FeedBackBtn, this, &HelpPage::FeedBackHandle);
    listen(FaceBookBtn, this, &HelpPage::FaceBookHandle);
    listen(SoundButton, this, &HelpPage::SoundBtnHandle);

    if (Control && Control->FlowAdsObject)
        Control->FlowAdsObject->ShowFlowAds(70, 60);
}

void HelpPage::start() {
    showSoundCross(SoundX);
    if (UFont_link) {
        for (std::size_t i = 0; i < Txt.size(); ++i) {
            SceneObject* anchor = Txt[i].get();
            if (!anchor)
                continue;
            SceneObject& line = runtime().instantiate(*UFont_link, anchor);
            if (i == 0)
                line.setLocalScale({0.9f, 0.9f, 0.9f});
            if (UFont* font = line.get<UFont>())
                font->init(0, HELP_TEXT[i], "GroundLayer", 1);
        }
    }
    Adaptation();
}

void HelpPage::Adaptation() {
    if (Adapted)
        return;
    Adapted = true;
    const float clip = ScreenAdaptation::clip_height;
    moveLocalAll({PlayButton.objectRef(), BackButton.objectRef()}, clip);
    moveLocalAll({BianButton, LineButton}, clip * 2);
}

void HelpPage::PlayHandle() {
    clickGoTo(GameControl::MAIN_INDEX);
}

void HelpPage::BackHandle() {
    clickBackTo(GameControl::MENU_INDEX);
}

void HelpPage::SoundBtnHandle() {
    toggleSound(SoundX);
}

void HelpPage::Dispose() {
    PageInterface::Dispose();
}

} // namespace glint
