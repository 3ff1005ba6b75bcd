#include "runtime/sdl/WindowLoop.h"

#include "runtime/Runtime.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowPresenter.h"

#include <algorithm>
#include <cstdint>

namespace glint {

WindowLoop::WindowLoop(Runtime& runtime, WindowPresenter& window, EventPump& events)
    : runtime_(runtime), window_(window), events_(events) {}

void WindowLoop::run(const std::function<bool()>& until) {
    // ---- set-up -----------------------------------------------------------------------------------------
    runtime_.setPresenter(&window_);
    double last = SdlSession::seconds() - 1 / frameRate;
    double next = last;
    double changed = last;

    while (true) {
        // ---- input --------------------------------------------------------------------------------------
        if (!events_.poll())
            break;

        // ---- update and draw ----------------------------------------------------------------------------
        const double now = SdlSession::seconds();
        const float dt = static_cast<float>(std::clamp(now - last, 0.0, 0.25));
        last = now;
        const std::uint64_t drawn = window_.framesDrawn();
        const std::uint64_t events = events_.handled();
        if (beforeStep)
            beforeStep();
        runtime_.step(dt);
        if (until && until())
            break;
        if (window_.framesDrawn() != drawn || events_.handled() != events)
            changed = now;

        // ---- wait for the next frame --------------------------------------------------------------------
        const double quiet = now - changed;
        const double interval = 1 / (quiet >= still.after  ? still.rate
                                     : quiet >= slow.after ? slow.rate
                                                           : frameRate);
        next = std::max(next + interval, SdlSession::seconds());
        bool open = true;
        const std::uint64_t before = events_.handled();
        for (double left = next - SdlSession::seconds(); open && left > 0.0005;
             left = next - SdlSession::seconds()) {
            open = events_.waitFor(left);
            if (quiet >= slow.after && events_.handled() != before) {
                next = SdlSession::seconds(); // input: back to full speed at once
                break;
            }
        }
        if (!open)
            break;
    }
    runtime_.setPresenter(nullptr);
}

} // namespace glint
