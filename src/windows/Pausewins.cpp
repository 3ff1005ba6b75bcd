/*
 * Runs the pause window from entrance to exit. init hides the promotion line and starts the
 * entrance; WindowsIn, called when that ends, shows the badge, stores the score and wires the
 * buttons. Each way out passes a word to Hide, and once the exit has ended WindowsOut turns that
 * word into a call on the game page, so the page stays paused until the window has shrunk away.
 */
#include "windows/Pausewins.h"

#include "app/FocusRing.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "runtime/Tween.h"
#include "windows/FlowAds.h"

namespace glint {

const MethodTable& Pausewins::methods() {
    static const MethodTable table(&WindowsBase::methods(),
                                   {
                                       MethodTable::bind<&Pausewins::WindowsIn>("WindowsIn"),
                                       MethodTable::bind<&Pausewins::WindowsOut>("WindowsOut"),
                                       MethodTable::bind<&Pausewins::ResumeKey>(FocusRing::BACK_KEY),
                                       MethodTable::bind<&Pausewins::ResumeKey>(FocusRing::PAUSE_KEY),
                                       MethodTable::bind<&Pausewins::NewGameHandle>(FocusRing::NEW_GAME_KEY),
                                   });
    return table;
}

void Pausewins::init() {
    moreLabel_ = ObjectRef(addLabel(UFont_link, Moretxt, MoreLabel, 2, 0.9f, MoretxtWidth));
    // Hidden until WindowsIn knows whether the badge it points at is really shown.
    if (SceneObject* line = moreLabel_.get())
        line->setActive(false);
    WindowsBase::init();
}

void Pausewins::WindowsIn() {
    if (FlowAds* badge = flowAds()) {
        badge->ShowFlowAds(70, 220);
        if (SceneObject* line = moreLabel_.get())
            line->setActive(badge->shown());
        if (badge->shown())
            listen(badge->ImageButton, this, &Pausewins::badgeGone);
    }
    if (MainPage* page = gamePage())
        page->SaveHighScore();
    // Wired here and not in init, so a press during the entrance does nothing; ready_ holds the
    // keys back for the same time.
    listen(ReumseBtn, this, &Pausewins::PlayHandle);
    listen(MenuBtn, this, &Pausewins::MenuHandle);
    ready_ = true;
}

void Pausewins::badgeGone() {
    if (SceneObject* line = moreLabel_.get())
        line->setActive(false);
}

bool Pausewins::moreShown() const {
    const SceneObject* line = moreLabel_.get();
    return line && line->activeInHierarchy();
}

bool Pausewins::ready() const {
    // Hide tweens the scale, so this is false while the exit runs and a key cannot start a second
    // one.
    return ready_ && !Tween::running(object(), Tween::Property::Scale);
}

void Pausewins::PlayHandle() {
    playClick();
    Hide("play");
}

void Pausewins::MenuHandle() {
    playClick();
    Hide("menu");
}

void Pausewins::ResumeKey() {
    if (ready())
        PlayHandle();
}

void Pausewins::NewGameHandle() {
    if (!ready())
        return;
    playClick();
    Hide("new");
}

void Pausewins::MoreHandle() {
    playClick();
    GameData::ShowMoreGame();
}

void Pausewins::WindowsOut(const Value& Type) {
    MainPage* page = gamePage();
    if (!page)
        return;
    if (Type.asString() == "play")
        page->ResumeHandle();
    else if (Type.asString() == "menu")
        page->MenuHandle();
    else if (Type.asString() == "new")
        page->NewGameHandle();
}

void Pausewins::Dispose() {
    // The badge is the controller's and outlives this call, so the listener must come off. This
    // has to precede WindowsBase::Dispose, which clears the Game reference that flowAds() goes
    // through.
    if (FlowAds* badge = flowAds())
        if (badge->ImageButton)
            badge->ImageButton->removeEventListener(Event::EVENT_MOUSE_UP,
                                                    Listener::of(this, &Pausewins::badgeGone));
    WindowsBase::Dispose();
}

} // namespace glint
