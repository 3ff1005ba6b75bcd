#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace glint {

class Runtime;
class WindowPresenter;

// Turns the window's events into the run time's input and application steps:
// - the left mouse button and the first finger on a touch screen become pointerDown/Move/Up, mapped
//   from the window through the letterbox to screen pixels; a touch screen's synthetic mouse events are
//   dropped, so a touch is not delivered twice. The mouse's moves without a press are sent too (a button
//   under it shows it), and its leaving the window is pointerLeave();
// - Escape (and a keyboard's Back key) is keyDown("escape"); other keys are sent by their lower-case SDL
//   name ("f11", "space"), with the Ctrl, Alt and Shift held in front ("ctrl+", "alt+", "shift+"); a held
//   arrow or Tab repeats, other keys do not; F11 and Alt+Enter also toggle desktop fullscreen; Ctrl+Q
//   (QUIT_KEY) is the window's close;
// - game controllers, plugged in before the start or during the game, as padDown/padUp: A, B and Start
//   as "a", "b", "start", and the d-pad and the left stick (past a dead zone) as "left", "right", "up",
//   "down"; a controller pulled out lets go of what it held;
// - losing focus or minimising sends applicationPause(true) once, getting both back applicationPause(false);
// - closing the window, or the system's request to quit (SIGTERM included), sends applicationQuit().
// The pause and quit steps are posted (Runtime::post), so they run in the next frame, on its clock.
class EventPump {
public:
    static constexpr const char* QUIT_KEY = "ctrl+q";

    EventPump(Runtime& runtime, WindowPresenter& window);
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;
    ~EventPump();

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
    void handlePad(const SDL_Event& event);
    // Sends the direction's press or release when the d-pad and the stick together changed it.
    void direction(int d);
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
    bool padSystem_ = false;
    std::vector<_SDL_GameController*> pads_;
    // Per direction (left, right, up, down): held on a d-pad, on a stick, and as the run time was told.
    std::array<bool, 4> dpad_{};
    std::array<bool, 4> stick_{};
    std::array<bool, 4> directionHeld_{};
    std::vector<std::string> padHeld_;
};

} // namespace glint
