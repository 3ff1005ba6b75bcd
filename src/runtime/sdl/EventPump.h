#pragma once

#include <cstdint>

union SDL_Event;

namespace glint {

class Runtime;
class WindowPresenter;

// Turns the window's events into the run time's input and application steps:
// - the left mouse button and the first finger on a touch screen become pointerDown/Move/Up, mapped
//   from the window through the letterbox to screen pixels; a touch screen's synthetic mouse events are
//   dropped, so a touch is not delivered twice;
// - Escape (and a keyboard's Back key) is keyDown("escape"); other keys are sent by their lower-case SDL
//   name ("f11", "space"); F11 and Alt+Enter also toggle desktop fullscreen;
// - losing focus or minimising sends applicationPause(true) once, getting both back applicationPause(false);
// - closing the window, or the system's request to quit (SIGTERM included), sends applicationQuit().
// The pause and quit steps are posted (Runtime::post), so they run in the next frame, on its clock.
class EventPump {
public:
    EventPump(Runtime& runtime, WindowPresenter& window);

    // Handles every waiting event. False once the run should end; the quit step is posted then.
    bool poll();
    // Waits up to `seconds` (infinity: for ever) for events and handles them; false as poll().
    bool waitFor(double seconds);
    // Ends a wait at once. Safe from any thread: Runtime::setWakeUp takes it.
    void wake() const;
    bool quitting() const { return quitting_; }
    bool paused() const { return paused_; }
    // Events handled so far.
    std::uint64_t handled() const { return handled_; }

private:
    void handle(const SDL_Event& event);
    void handleWindow(const SDL_Event& event);
    void updatePause();
    // From window coordinates.
    void pointer(int kind, float windowX, float windowY);

    Runtime& runtime_;
    WindowPresenter& window_;
    std::uint32_t wakeEvent_;
    std::uint64_t handled_ = 0;
    bool quitting_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool paused_ = false;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    std::int64_t finger_ = 0;
    float lastX_ = 0;
    float lastY_ = 0;
};

} // namespace glint
