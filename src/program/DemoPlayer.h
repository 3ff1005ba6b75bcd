#pragma once

#include "runtime/Ref.h"
#include "runtime/Vec3.h"

namespace glint {

class BoardModel;
class MainPage;
class Runtime;

// A built-in player for demos, soak runs and benchmarks. Called once a frame before Runtime::step; every
// 0.4 to 0.8 s of frame clock, while the board is open, it taps the largest group the board's rules see, and
// now and then a bomb, through the run time's pointer like a player's finger; on another page it presses
// play. Its draws come from the run time's visual stream, so choosing a tap draws none of the numbers that
// bring the board's rows.
class DemoPlayer {
public:
    explicit DemoPlayer(Runtime& rt);

    void step();
    int taps() const { return taps_; }

private:
    MainPage* page();
    // The gap between two presses has passed; draws the next one.
    bool due();
    bool chooseTarget(const BoardModel& board, int& row, int& column);
    void pressAt(Vec3 world);

    Runtime& rt_;
    Ref<MainPage> page_;
    double nextTap_ = -1;
    bool held_ = false;
    float heldX_ = 0;
    float heldY_ = 0;
    int taps_ = 0;
};

} // namespace glint
