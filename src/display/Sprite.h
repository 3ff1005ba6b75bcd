#pragma once

#include "display/DisplayObject.h"
#include "runtime/EventDispatcher.h"

namespace glint {

// A display object that is also an event dispatcher. From the moment its object is destroyed (Dispose
// included) it reaches no listener; they are dropped at the end of the frame.
class Sprite : public DisplayObject, public EventDispatcher {
public:
    void onDestroy() override { clearEventListeners(); }

protected:
    bool silenced() const override { return object().destroyed(); }
};

} // namespace glint
