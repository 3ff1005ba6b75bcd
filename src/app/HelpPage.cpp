/*
 * Runs the help page, which shows one screen of text lines at a time. Setup wires the buttons to
 * handlers, and start shows screen 0. From then on buttons and arrow keys both go through
 * NextHandle and PrevHandle, which check the range and pass the new index to showScreen. That
 * method alone changes screen_, rebuilds the text and decides which turning buttons are visible.
 */
#include "app/HelpPage.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "display/ScreenAdaptation.h"
#include "display/UFont.h"
#include "runtime/Runtime.h"
#include "windows/FlowAds.h"

#include <algorithm>

namespace glint {

// Binding BACK_KEY here puts this page's handler in place of the base's empty one, so the key acts
// like the back button.
const MethodTable& HelpPage::methods() {
    static const MethodTable table(&PageInterface::methods(),
                                   {MethodTable::bind<&HelpPage::BackHandle>(FocusRing::BACK_KEY)});
    return table;
}

void HelpPage::OnPageInit(const ParamsPtr& /*Para*/) {
    PageName = "HelpPage";

    listen(PlayButton, this, &HelpPage::PlayHandle);
    listen(BackButton, this, &HelpPage::BackHandle);
    listen(FeedBackBtn, this, &HelpPage::FeedBackHandle);
    listen(FaceBookBtn, this, &HelpPage::FaceBookHandle);
    listen(SoundButton, this, &HelpPage::SoundBtnHandle);
    listen(NextButton, this, &HelpPage::NextHandle);
    listen(PrevButton, this, &HelpPage::PrevHandle);

    if (Control && Control->FlowAdsObject)
        Control->FlowAdsObject->ShowFlowAds(70, 60);
}

void HelpPage::start() {
    showSoundCross(SoundX);
    showScreen(0);
    Adaptation();
}

// Replaces the text on every anchor with the lines of the chosen screen. Without any screens it
// returns early and leaves the page as it is. Lines beyond the number of anchors are not shown.
void HelpPage::showScreen(int index) {
    const int count = static_cast<int>(HelpText.size());
    if (count == 0)
        return;
    // An index outside the range lands on the nearest screen: with 3 screens, 5 becomes 2, so next
    // is hidden (2 + 1 < 3 fails) and previous is shown.
    screen_ = std::clamp(index, 0, count - 1);
    const std::vector<std::string>& lines = HelpText[static_cast<std::size_t>(screen_)];
    for (std::size_t i = 0; i < Txt.size(); ++i) {
        SceneObject* anchor = Txt[i].get();
        if (!anchor)
            continue;
        // Old text goes before the checks below, so a screen with fewer lines leaves its spare
        // anchors blank instead of showing the last screen's words.
        for (const auto& old : anchor->children())
            old->destroy();
        if (!UFont_link || i >= lines.size() || lines[i].empty())
            continue;
        SceneObject& line = runtime().instantiate(*UFont_link, anchor);
        if (UFont* font = line.get<UFont>()) {
            font->Scale = TextScale;
            font->init(0, lines[i], "GroundLayer", 1);
        }
    }
    if (SceneObject* next = NextButton.objectRef().get())
        next->setActive(screen_ + 1 < count);
    if (SceneObject* prev = PrevButton.objectRef().get())
        prev->setActive(screen_ > 0);
}

void HelpPage::update() {
    DisplayObject::update();
    // Only the page on show turns, not one sliding out.
    if (!init || !Control || Control->sliding())
        return;
    // If both keys go down in one frame, right wins.
    if (runtime().keyPressed("right"))
        NextHandle();
    else if (runtime().keyPressed("left"))
        PrevHandle();
}

void HelpPage::Adaptation() {
    // The moves are relative, so a second run would shift everything again.
    if (Adapted)
        return;
    Adapted = true;
    const float clip = ScreenAdaptation::clip_height;
    moveLocalAll(
        {PlayButton.objectRef(), BackButton.objectRef(), NextButton.objectRef(), PrevButton.objectRef()},
        clip);
    moveLocalAll({BianButton, LineButton}, clip * 2);
}

void HelpPage::PlayHandle() {
    clickGoTo(GameControl::MAIN_INDEX);
}

void HelpPage::BackHandle() {
    clickBackTo(GameControl::MENU_INDEX);
}

void HelpPage::NextHandle() {
    // Arrow keys get here even when the button is hidden, so the end is checked before the click
    // sounds.
    if (screen_ + 1 >= static_cast<int>(HelpText.size()))
        return;
    playClick();
    showScreen(screen_ + 1);
}

void HelpPage::PrevHandle() {
    if (screen_ == 0)
        return;
    playClick();
    showScreen(screen_ - 1);
}

void HelpPage::SoundBtnHandle() {
    toggleSound(SoundX);
}

void HelpPage::Dispose() {
    PageInterface::Dispose();
}

} // namespace glint
