#include "windows/Pausewins.h"

#include "app/FocusRing.h"
#include "board/MainPage.h"
#include "data/GameData.h"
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
    addLabel(UFont_link, Moretxt, "VIEW OUR OTHER GAME OR APP", 2, 0.9f);
    WindowsBase::init();
}

void Pausewins::WindowsIn() {
    if (FlowAds* badge = flowAds())
        badge->ShowFlowAds(70, 220);
    if (MainPage* page = gamePage())
        page->SaveHighScore();
    listen(ReumseBtn, this, &Pausewins::PlayHandle);
    listen(MenuBtn, this, &Pausewins::MenuHandle);
    ready_ = true;
}

bool Pausewins::ready() const {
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
    WindowsBase::Dispose();
}

} // namespace glint
