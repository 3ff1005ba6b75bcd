#pragma once

#include "display/DisplayObject.h"
#include "runtime/EventDispatcher.h"

namespace glint {

// A display object that is also an event dispatcher; its listeners go when its object is destroyed.
class Sprite : public DisplayObject, public EventDispatcher {
public:
    void onDestroy() override { clearEventListeners(); }
};

} // namespace glint
