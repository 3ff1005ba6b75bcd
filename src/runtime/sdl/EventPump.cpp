#include "runtime/sdl/EventPump.h"

#include "runtime/Runtime.h"
#include "runtime/sdl/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string>

namespace glint {

namespace {
enum Kind { DOWN, MOVE, UP };

std::string keyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK)
        return "escape";
    std::string name = SDL_GetKeyName(key);
    for (char& ch : name)
        ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

// SDL turns key presses into text (SDL_TEXTINPUT, and an input method's window) only while the game has a
// text field that takes it: typing elsewhere stays plain keys.
void followTextInput(const Runtime& runtime) {
    const bool wanted = runtime.textInput();
    if (wanted != (SDL_IsTextInputActive() == SDL_TRUE))
        wanted ? SDL_StartTextInput() : SDL_StopTextInput();
}
} // namespace

EventPump::EventPump(Runtime& runtime, WindowPresenter& window)
    : runtime_(runtime), window_(window), wakeEvent_(SDL_RegisterEvents(1)) {}

void EventPump::wake() const {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

bool EventPump::poll() {
    followTextInput(runtime_);
    SDL_Event event;
    while (!quitting_ && SDL_PollEvent(&event))
        handle(event);
    return !quitting_;
}

bool EventPump::waitFor(double seconds) {
    // Rounded up: waking a moment early only to wait again for the rest costs another trip to the display
    // server, and so does looking again for events after a wait that found none.
    const int ms = seconds < INT_MAX / 1000 ? std::max(1, static_cast<int>(std::ceil(seconds * 1000))) : -1;
    followTextInput(runtime_);
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, ms))
        return !quitting_;
    handle(event);
    return poll();
}

void EventPump::pointer(int kind, float windowX, float windowY) {
    float x = 0;
    float y = 0;
    window_.windowToScreen(windowX, windowY, x, y);
    lastX_ = windowX;
    lastY_ = windowY;
    switch (kind) {
    case DOWN:
        runtime_.pointerDown(x, y);
        break;
    case MOVE:
        runtime_.pointerMove(x, y);
        break;
    default:
        runtime_.pointerUp(x, y);
        break;
    }
}

void EventPump::handle(const SDL_Event& event) {
    ++handled_;
    switch (event.type) {
    case SDL_QUIT:
        if (!quitting_) {
            quitting_ = true;
            runtime_.applicationQuit();
        }
        break;
    case SDL_WINDOWEVENT:
        handleWindow(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || fingerHeld_)
            break;
        if (event.type == SDL_MOUSEBUTTONDOWN && !mouseHeld_) {
            mouseHeld_ = true;
            pointer(DOWN, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        } else if (event.type == SDL_MOUSEBUTTONUP && mouseHeld_) {
            mouseHeld_ = false;
            pointer(UP, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseHeld_ && event.motion.which != SDL_TOUCH_MOUSEID)
            pointer(MOVE, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Fingers come as shares of the window.
        int w = 1;
        int h = 1;
        SDL_GetWindowSize(window_.window(), &w, &h);
        const float x = event.tfinger.x * static_cast<float>(w);
        const float y = event.tfinger.y * static_cast<float>(h);
        if (event.type == SDL_FINGERDOWN && !fingerHeld_ && !mouseHeld_) {
            fingerHeld_ = true;
            finger_ = event.tfinger.fingerId;
            pointer(DOWN, x, y);
        } else if (fingerHeld_ && event.tfinger.fingerId == finger_) {
            if (event.type == SDL_FINGERUP) {
                fingerHeld_ = false;
                pointer(UP, x, y);
            } else if (event.type == SDL_FINGERMOTION) {
                pointer(MOVE, x, y);
            }
        }
        break;
    }
    case SDL_KEYDOWN: {
        if (event.key.repeat)
            break;
        const SDL_Keycode key = event.key.keysym.sym;
        const bool altEnter =
            (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
        if (key == SDLK_F11 || altEnter)
            window_.toggleFullscreen();
        runtime_.keyDown(keyName(key));
        break;
    }
    case SDL_TEXTINPUT:
        runtime_.typeText(event.text.text);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        window_.resetPictures();
        break;
    default:
        break;
    }
}

void EventPump::handleWindow(const SDL_Event& event) {
    if (event.window.windowID != window_.windowId())
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        handle(quit);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        updatePause();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        updatePause();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        window_.setMinimised(true);
        updatePause();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        window_.setMinimised(false);
        updatePause();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        window_.expose();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window_.invalidate();
        break;
    default:
        break;
    }
}

void EventPump::updatePause() {
    const bool pause = !focused_ || minimised_;
    if (pause == paused_)
        return;
    // A finger or button that is down when the game goes away will not come up in it.
    if (pause && (mouseHeld_ || fingerHeld_)) {
        mouseHeld_ = fingerHeld_ = false;
        pointer(UP, lastX_, lastY_);
    }
    paused_ = pause;
    runtime_.applicationPause(pause);
}

} // namespace glint
