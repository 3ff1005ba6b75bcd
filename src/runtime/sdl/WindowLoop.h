#pragma once

#include <functional>

namespace glint {

class EventPump;
class Runtime;
class WindowPresenter;

// The window's frame loop: events, then one run-time step with the real time since the last frame (at
// most 0.25 s, so a stall does not fast-forward the game), which presents; then it sleeps in the event
// queue until the next frame is due.
//
// A screen that has not changed for half a second is stepped 10 times a second, after four seconds twice
// a second, until it changes again or an event arrives (which wakes the loop at once): a still game costs
// next to nothing, and an animation that starts by itself after a long still shows at most half a second
// late (a tenth of a second after a short one).
class WindowLoop {
public:
    WindowLoop(Runtime& runtime, WindowPresenter& window, EventPump& events);

    // Called before every step (the demo player taps from here).
    std::function<void()> beforeStep;
    double frameRate = 60;
    struct Slowdown {
        double after; // seconds without a change
        double rate;  // steps per second from then on
    };
    Slowdown slow{0.5, 10};
    Slowdown still{4, 2};

    // Runs until the window closes or the system asks to quit; or, when given, until `until` returns true
    // after a frame.
    void run(const std::function<bool()>& until = {});

private:
    Runtime& runtime_;
    WindowPresenter& window_;
    EventPump& events_;
};

} // namespace glint
