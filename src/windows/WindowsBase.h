#pragma once

#include "display/AdapteInterface.h"
#include "display/Event.h"
#include "display/GameButton.h"
#include "runtime/Listener.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "runtime/Value.h"

#include <string>
#include <string_view>

namespace glint {

class FlowAds;
class MainPage;
class PageInterface;
class SoundManage;
struct Template;

// Base of the windows that open over a page: the game-over and pause windows, the tip window and the
// popups. Every window enters the same way (it grows from nothing with an overshoot) and leaves the same
// way (it winds up and shrinks to nothing), and is told by name when either has ended.
//
// A subclass declares its own `void WindowsIn()` and `void WindowsOut(const Value& Type)` (Type.asString()
// is the name given to Hide, "" for none) and binds them by those names in its method table; the base's
// do nothing. The exit does not destroy the window: its opener disposes of it.
//
// A window stands under the page that opened it (or under the scene's root, or another window), where
// FocusRing looks for it. While it is the front-most window, FocusRing hands it the keys (Escape and the
// pad's B, P and Start, N) by calling FocusRing::BACK_KEY, PAUSE_KEY and NEW_GAME_KEY on its object. A window
// that closes on the back key, say, binds its handler to FocusRing::BACK_KEY in its method table; the base's
// do nothing.
class WindowsBase : public AdapteInterface {
public:
    static const MethodTable& methods();

    // Length of the entrance and of the exit, seconds.
    static constexpr float TWEEN_TIME = 0.4f;

    // The page that opened the window; set by the opener before init.
    Ref<PageInterface> Game;

    // The entrance: raises the window by the screen's cut-off height and grows it from nothing to its
    // scale; then "WindowsIn" is called on the window's object.
    void init();
    // The exit: shrinks the window to nothing; then "WindowsOut" is called on the window's object with
    // Type.
    void Hide(const std::string& Type = "");
    void Dispose();

    // A bitmap-text label of the windows: an instance of `font` under `anchor`, its glyphs at `scale`, on
    // the drawing layer "wins" at `order`; made smaller, still centred on the anchor, where it would be
    // wider than `widest` world units (0: however wide). Null without a font or an anchor.
    static SceneObject* addLabel(const Template* font, const ObjectRef& anchor, std::string_view text,
                                 int order, float scale = 1, float widest = 0);

protected:
    void WindowsIn() {}
    void WindowsOut(const Value& /*Type*/) {}
    void OnBackKey() {}
    void OnPauseKey() {}
    void OnNewGameKey() {}

    // The opener's controller's sound player, if any.
    SoundManage* sound() const;
    // The click every window button plays first, quieter than on the pages.
    void playClick() const;
    // The opener's controller's promotion badge, if any.
    FlowAds* flowAds() const;
    // The opener as the game page: the game windows are opened by it alone.
    MainPage* gamePage() const;
    template <class Window, class Owner>
    static void listen(const Ref<GameButton>& button, Window* window, void (Owner::*handler)());
};

template <class Window, class Owner>
void WindowsBase::listen(const Ref<GameButton>& button, Window* window, void (Owner::*handler)()) {
    if (button)
        button->addEventListener(Event::EVENT_MOUSE_UP, Listener::of(window, handler));
}

} // namespace glint
