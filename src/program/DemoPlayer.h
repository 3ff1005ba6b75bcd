#pragma once

#include "runtime/Ref.h"

namespace glint {

class MainPage;
class Runtime;

// A built-in player for demos, soak runs and benchmarks. Called once a frame before Runtime::step; while
// the board is open it taps, every 0.4 to 0.8 s of frame clock, the largest group it sees, and now and
// then a bomb, through the run time's pointer like a player's finger.
class DemoPlayer {
public:
    explicit DemoPlayer(Runtime& rt);

    void step();
    int taps() const { return taps_; }

private:
    MainPage* page();
    bool chooseTarget(MainPage& page, int& row, int& column);
    void pressAt(MainPage& page, int row, int column);

    Runtime& rt_;
    Ref<MainPage> page_;
    float nextTap_ = -1;
    bool held_ = false;
    float heldX_ = 0;
    float heldY_ = 0;
    int taps_ = 0;
};

} // namespace glint
