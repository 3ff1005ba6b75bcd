#pragma once

#include "runtime/Component.h"
#include "runtime/EventDispatcher.h"
#include "runtime/ObjectRef.h"
#include "runtime/Runtime.h"

#include <array>

namespace glint {

class PictureRenderer;
class TouchArea;

// A tappable control: sinks or dims while pressed, reports the release as "mouse_up" (and the finger's
// world position while dragged, when asked), and can lock itself after one click.
//
// A ring around it shows the keyboard's focus, or faintly that the pointer is over it: of the pictures
// FOCUS_RINGS, the one whose shape is nearest the button's, drawn RING_MARGIN beyond the touch area on
// every side, just in front of the button's own picture and its caption.
class GameButton : public Component, public EventDispatcher {
public:
    enum class Highlight { None, Hover, Focus };
    static constexpr std::array<const char*, 4> FOCUS_RINGS = {"focus_round", "focus_pill", "focus_slim",
                                                               "focus_short"};
    // World units.
    static constexpr float RING_MARGIN = 0.1f;
    // How much fainter the pointer's ring is than the focus's.
    static constexpr float HOVER_ALPHA = 0.5f;

    bool LookDraging = false;
    bool onceClick = false;
    float PressAlpha = 0.95f;
    bool ButtonWait = false;
    float ButtonWaitTime = 1;
    PictureRenderer* sr = nullptr;
    bool Draging = false;
    int Anim_type = 0;
    float source_y = 0;

    void SetDrag(bool t) { Draging = t; }
    // What a tap does, at once: every component of the button's object hears the press and the release.
    void press();
    // Shows or hides the ring; nothing to draw where the scene has not the ring's pictures.
    void setHighlight(Highlight highlight);
    Highlight highlight() const { return highlight_; }
    // Its touch area would take a touch: on, of a size, and its object live and active.
    bool pressable() const;

    void start() override;
    void onTouchBegan() override;
    void onTouchDragged() override;
    void onTouchEnded() override;
    void onEnable() override;
    void onDestroy() override;

protected:
    bool silenced() const override { return object().destroyed(); }

private:
    void setTouch(bool on);
    TouchArea* touchArea() const;
    void makeRing();
    Runtime::WaitId reenable_ = 0;
    bool restKnown_ = false;
    Highlight highlight_ = Highlight::None;
    ObjectRef ring_;
};

} // namespace glint
