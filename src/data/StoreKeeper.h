#pragma once

#include "runtime/Component.h"

namespace glint {

// Stores what the preference store has kept back (another game held the file) when the application goes
// to the background, which on a phone may be the last the game hears before it is ended.
class StoreKeeper : public Component {
public:
    void onApplicationPause(bool paused) override;
};

} // namespace glint
