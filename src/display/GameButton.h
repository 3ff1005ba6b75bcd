#pragma once

#include "runtime/Component.h"
#include "runtime/EventDispatcher.h"
#include "runtime/Runtime.h"

namespace glint {

class PictureRenderer;

// A tappable control: sinks or dims while pressed, reports the release as "mouse_up" (and the finger's
// world position while dragged, when asked), and can lock itself after one click.
class GameButton : public Component, public EventDispatcher {
public:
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
    Runtime::WaitId reenable_ = 0;
    bool restKnown_ = false;
};

} // namespace glint
