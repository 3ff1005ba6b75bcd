/*
 * Gives the windows their shared entrance, exit, label and access to the opener. init and Hide
 * only start tweens; when one ends, its callback is called by name on the window's object, and the
 * method table leads that name to the subclass's handler. The sound player, badge and game page
 * are all reached through Game, so they are available from the time the opener sets it until
 * Dispose.
 */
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
    // The root of the chain: subclasses pass this table as their parent and bind the same names to
    // their own handlers.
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
    // The scale the object has now is the one it grows to, so a scale of its own must be set
    // before init.
    Tween::scaleFrom(object(), {0, 0, 0}, args);
}

void WindowsBase::Hide(const std::string& Type) {
    TweenArgs args;
    args.time = TWEEN_TIME;
    args.ease = "easeInBack";
    args.onComplete = "WindowsOut";
    // Carried along by the tween and handed to WindowsOut as its argument.
    args.completeParams = Type;
    Tween::scaleTo(object(), {0, 0, 0}, args);
}

void WindowsBase::Dispose() {
    // From here on sound(), flowAds() and gamePage() return null, so a subclass must do its work
    // with them before calling this.
    Game.reset();
    DisplayObject::Dispose();
}

SceneObject* WindowsBase::addLabel(const Template* font, const ObjectRef& anchor, std::string_view text,
                                   int order, float scale, float widest) {
    SceneObject* parent = anchor.get();
    if (!font || !parent)
        return nullptr;
    SceneObject& label = parent->runtime().instantiate(*font, parent);
    UFont* glyphs = label.get<UFont>();
    // A template without a UFont is still returned, but with no text written.
    if (!glyphs)
        return &label;
    glyphs->Scale = scale;
    // Must come before the width test, which measures the text laid out here.
    glyphs->init(0, text, "wins", order);
    // The line starts at the label's origin: shrunk about it, it is moved back to stand centred.
    if (widest > 0 && glyphs->Width > widest) {
        const float shrink = widest / glyphs->Width;
        const Vec3 scaleNow = label.localScale();
        label.setLocalScale({scaleNow.x * shrink, scaleNow.y * shrink, scaleNow.z});
        const Vec3 at = label.position();
        label.setPosition({parent->position().x - widest * 0.5f, at.y, at.z});
    }
    return &label;
}

SoundManage* WindowsBase::sound() const {
    // Either step may be missing, in which case there is no player and playClick stays silent.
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
    // Looked up as a component on the opener's own object, so it is null when another kind of page
    // opened the window; callers test for that.
    return Game ? Game->object().get<MainPage>() : nullptr;
}

} // namespace glint
