#include "runtime/sdl/WindowLoop.h"

#include "runtime/Runtime.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowPresenter.h"

#include <algorithm>
#include <utility>

namespace glint {

WindowLoop::WindowLoop(Runtime& runtime, WindowPresenter& window, EventPump& events, Clock clock)
    : runtime_(runtime), window_(window), events_(events), clock_(std::move(clock)) {
    if (!clock_.now)
        clock_.now = &SdlSession::seconds;
    if (!clock_.waitFor)
        clock_.waitFor = [&events](double seconds) { return events.waitFor(seconds); };
}

void WindowLoop::step() {
    const double now = clock_.now();
    const double dt = std::clamp(now - last_, 0.0, planned_ + maxLate);
    last_ = now;
    if (beforeStep)
        beforeStep();
    runtime_.step(static_cast<float>(dt));
}

double WindowLoop::interval() const {
    const double frame = 1 / frameRate;
    return beforeStep ? frame : std::max(frame, static_cast<double>(runtime_.nextDueIn()));
}

bool WindowLoop::sleepUntil(double wake) {
    for (double left = wake - clock_.now(); left > 0.0005; left = wake - clock_.now()) {
        if (!clock_.waitFor(left))
            return false;
        // What woke the loop may have brought something due sooner: input (a pointer passing over the
        // window too, so that the button under it shows), a post, or work that has finished and whose
        // completion now has a time.
        wake = std::min(wake, last_ + (window_.needsPaint() ? 1 / frameRate : interval()));
    }
    return true;
}

void WindowLoop::run(const std::function<bool()>& until) {
    // ---- set-up -----------------------------------------------------------------------------------------
    runtime_.setPresenter(&window_);
    runtime_.setWakeUp([&events = events_] { events.wake(); });
    planned_ = 1 / frameRate;
    last_ = clock_.now() - planned_; // the first step is one frame long

    if (frames(until))
        finish();

    // ---- tear-down --------------------------------------------------------------------------------------
    runtime_.setWakeUp({});
    runtime_.setPresenter(nullptr);
}

bool WindowLoop::frames(const std::function<bool()>& until) {
    while (true) {
        // ---- input --------------------------------------------------------------------------------------
        if (!events_.poll())
            return true;

        // ---- update and draw ----------------------------------------------------------------------------
        step();
        if (until && until())
            return false;

        // ---- sleep until something is due ---------------------------------------------------------------
        planned_ = interval();
        if (!sleepUntil(last_ + planned_))
            return true;
    }
}

void WindowLoop::finish() {
    // The quit step has been posted: one more frame runs it. Then the window goes at once, and the work
    // still outstanding (an upload that the quit step started) gets a moment.
    step();
    const double end = clock_.now() + quitGrace;
    if (runtime_.pendingPosts() > 0)
        window_.hide();
    while (runtime_.pendingPosts() > 0 && clock_.now() < end) {
        planned_ = interval();
        const double wake = std::min(last_ + planned_, end);
        // The quit step has run: every event now ends a wait, and posts or due work are all that is
        // left to do.
        while (clock_.now() < wake && runtime_.nextDueIn() > 0)
            clock_.waitFor(wake - clock_.now());
        step();
    }
}

} // namespace glint
