#pragma once

#include <functional>

namespace glint {

class EventPump;
class Runtime;
class WindowPresenter;

// The window's frame loop: events, then one run-time step by the wall time since the last step, which
// presents; then it sleeps in the event queue until the run time has something due (Runtime::nextDueIn),
// at most `frameRate` times a second. Input, a post from another thread and a window that needs painting
// wake it at once (or at the next frame's time, when it has just stepped); every wake plans the sleep
// again, so work that finishes meanwhile completes when its delay is over. So game time follows the wall
// clock whether the game moves or stands still, and a still game costs next to nothing.
//
// A step that comes more than `maxLate` later than the loop meant to wake (a stalled or suspended machine)
// is shortened to that, so that a stall does not fast-forward the game. After the quit step the loop keeps
// stepping for up to `quitGrace` while posts or work started with Runtime::runAsync are outstanding (a
// score upload), with the window already hidden.
class WindowLoop {
public:
    // The wall clock in seconds and the wait for events (EventPump::waitFor: false once the run should
    // end); the real ones when empty. Tests bring their own.
    struct Clock {
        std::function<double()> now;
        std::function<bool(double seconds)> waitFor;
    };

    WindowLoop(Runtime& runtime, WindowPresenter& window, EventPump& events, Clock clock = {});

    // Called before every step (the demo player taps from here). The run time cannot tell when it has
    // something to do, so a loop with one steps every frame.
    std::function<void()> beforeStep;
    double frameRate = 60;
    double maxLate = 0.25;
    double quitGrace = 1;

    // Runs until the window closes or the system asks to quit; or, when given, until `until` returns true
    // after a step (with no quit step then).
    void run(const std::function<bool()>& until = {});

private:
    // The frames, until the quit step (true) or until `until` says so (false).
    bool frames(const std::function<bool()>& until);
    // The frame of the quit step, and the outstanding work after it.
    void finish();
    void step();
    // Sleeps until `wake`, or less as above; false once the run should end.
    bool sleepUntil(double wake);
    // How long after the last step the next one is due.
    double interval() const;

    Runtime& runtime_;
    WindowPresenter& window_;
    EventPump& events_;
    Clock clock_;
    double last_ = 0;    // when the last step was taken
    double planned_ = 0; // how long after it the loop meant to step again
};

} // namespace glint
