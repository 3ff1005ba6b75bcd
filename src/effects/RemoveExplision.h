#pragma once

#include "runtime/Component.h"

namespace glint {

// Removes its object a fixed time after the object starts: the holder of an effect whose parts animate and
// end by themselves.
class RemoveExplision : public Component {
public:
    static constexpr float LIFETIME = 1.5f; // seconds

    void start() override { Dispose(); }

private:
    // Waits LIFETIME, then destroys the object.
    void Dispose();
};

} // namespace glint
