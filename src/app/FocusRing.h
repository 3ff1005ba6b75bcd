#pragma once

#include "app/PadRepeat.h"
#include "display/GameButton.h"
#include "runtime/Component.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "runtime/Vec2.h"

#include <utility>
#include <vector>

namespace glint {

class GameControl;
class KeyboardPlay;

// The keyboard's and the gamepad's way through the game: one object of the scene that reads their input
// every frame and hands it to the front-most layer that takes input. That is the window or popup drawn
// front-most (a WindowsBase among the direct children of the current page, of the scene's root or of
// another window), else the current page; during a slide there is none.
//
// The focus is one button of that layer, ringed (GameButton::Highlight::Focus). The layer's buttons are
// those under it that a touch would take, its own windows' aside, in reading order, and after them any
// button of no page or window that stands in front of it (the promotion badge). Tab and Shift+Tab go
// through them; the arrow keys (the d-pad, the stick) go to the nearest one in that direction; Enter and
// Space (A) press it as a tap would. The first of these keys after the pointer was used only shows the
// focus, where it was on that layer (on its first button the first time). Each layer keeps its focus while
// another stands over it, so the focus is back where it was when a window closes. Moving or pressing the
// pointer hides the focus, and the pointer's button is ringed faintly (Highlight::Hover) instead.
//
// On the game page while a game runs, the arrows and Enter are the board's (KeyboardPlay's cursor) and the
// focus shows only after Tab, until the next arrow.
//
// The layer's own keys are calls by name on the layer's object, which each page and window answers as it
// sees fit (PageInterface and WindowsBase answer with nothing): BACK_KEY for Escape (B), PAUSE_KEY for P
// (Start), NEW_GAME_KEY for N. M turns the music off or on, for good.
class FocusRing : public Component {
public:
    static constexpr const char* BACK_KEY = "OnBackKey";
    static constexpr const char* PAUSE_KEY = "OnPauseKey";
    static constexpr const char* NEW_GAME_KEY = "OnNewGameKey";

    // Set in the scene.
    Ref<GameControl> Control;

    void update() override;
    // Keys, touches and the pad's presses arrive as queued input, which makes the run time due; a held
    // pad direction is due when it steps again.
    double nextDueIn() const override { return pad_.dueIn(runtime()); }

    // The ringed button of the front-most layer while the focus shows; none otherwise.
    GameButton* focused() const;
    // The front-most layer that takes input, none during a slide.
    SceneObject* frontLayer() const;
    // Its buttons in focus order.
    std::vector<GameButton*> buttons(SceneObject& layer) const;

private:
    enum class Step { Next, Previous, Left, Right, Up, Down };

    // The board of the layer, when a game runs on it.
    KeyboardPlay* board(SceneObject* layer) const;
    bool shown(SceneObject* layer) const;
    // The layer's focus among `list`, if it has one there.
    GameButton* remembered(const SceneObject& layer, const std::vector<GameButton*>& list) const;
    // The layer's focus, taken to its first button when it has none among `list` yet.
    GameButton* current(SceneObject& layer, const std::vector<GameButton*>& list);
    // current(), sparing the look through the layer's buttons while its focus can still be pressed.
    GameButton* focusOf(SceneObject& layer);
    void remember(SceneObject& layer, GameButton& button);
    void move(SceneObject& layer, Step step);
    void toggleMusic();
    // Rings `button` (none: nothing) as `highlight`, and no other.
    void ring(GameButton* button, GameButton::Highlight highlight);

    PadRepeat pad_;
    // The last input came from the keyboard or the pad (not the pointer).
    bool keyboard_ = false;
    // On the board, the focus is on the page's buttons (after Tab) rather than on the cursor.
    bool boardButtons_ = false;
    Vec2 lastPointer_;
    bool lastInside_ = false;
    // Each layer's focus.
    std::vector<std::pair<ObjectRef, ObjectRef>> remembered_;
    ObjectRef lastLayer_;
    ObjectRef ringed_;
};

} // namespace glint
