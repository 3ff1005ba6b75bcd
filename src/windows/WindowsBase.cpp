#include "windows/WindowsBase.h"

#include "app/FocusRing.h"
#include "app/GameControl.h"
#include "app/PageInterface.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/ScreenAdaptation.h"
#include "display/SoundManage.h"
#include "display/UFont.h"
#include "runtime/Runtime.h"
#include "runtime/Tween.h"
#include "windows/FlowAds.h"

namespace glint {

const MethodTable& WindowsBase::methods() {
    static const MethodTable table(nullptr,
                                   {
                                       MethodTable::bind<&WindowsBase::WindowsIn>("WindowsIn"),
                                       MethodTable::bind<&WindowsBase::WindowsOut>("WindowsOut"),
                                       MethodTable::bind<&WindowsBase::OnBackKey>(FocusRing::BACK_KEY),
                                       MethodTable::bind<&WindowsBase::OnPauseKey>(FocusRing::PAUSE_KEY),
                                       MethodTable::bind<&WindowsBase::OnNewGameKey>(FocusRing::NEW_GAME_KEY),
                                   });
    return table;
}

void WindowsBase::init() {
    MoveBy(object(), ScreenAdaptation::clip_height);
    TweenArgs args;
    args.time = TWEEN_TIME;
    args.ease = "easeOutBack";
    args.onComplete = "WindowsIn";
    Tween::scaleFrom(object(), {0, 0, 0}, args);
}

void WindowsBase::Hide(const std::string& Type) {
    TweenArgs args;
    args.time = TWEEN_TIME;
    args.ease = "easeInBack";
    args.onComplete = "WindowsOut";
    args.completeParams = Type;
    Tween::scaleTo(object(), {0, 0, 0}, args);
}

void WindowsBase::Dispose() {
    Game.reset();
    DisplayObject::Dispose();
}

void WindowsBase::addLabel(const Template* font, const ObjectRef& anchor, std::string_view text, int order,
                           float scale) {
    SceneObject* parent = anchor.get();
    if (!font || !parent)
        return;
    SceneObject& label = parent->runtime().instantiate(*font, parent);
    if (UFont* glyphs = label.get<UFont>()) {
        glyphs->Scale = scale;
        glyphs->init(0, text, "wins", order);
    }
}

SoundManage* WindowsBase::sound() const {
    GameControl* control = Game ? Game->Control.get() : nullptr;
    return control ? control->Sound.get() : nullptr;
}

void WindowsBase::playClick() const {
    if (SoundManage* player = sound())
        player->PlaySound(GameConfig::BubbleClip, 0.3f, 0);
}

FlowAds* WindowsBase::flowAds() const {
    GameControl* control = Game ? Game->Control.get() : nullptr;
    return control ? control->FlowAdsObject.get() : nullptr;
}

MainPage* WindowsBase::gamePage() const {
    return Game ? Game->object().get<MainPage>() : nullptr;
}

} // namespace glint
