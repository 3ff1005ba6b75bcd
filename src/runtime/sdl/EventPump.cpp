#include "runtime/sdl/EventPump.h"

#include "runtime/Runtime.h"
#include "runtime/sdl/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace glint {

namespace {
enum Kind { DOWN, MOVE, UP };

// The stick counts as a direction beyond PRESS and until it is back within RELEASE, out of 32767: a
// stick at rest never drifts into a step, and one held at the edge does not flicker.
constexpr int STICK_PRESS = 16000;
constexpr int STICK_RELEASE = 12000;
constexpr const char* DIRECTIONS[] = {"left", "right", "up", "down"};
enum Direction { TO_LEFT, TO_RIGHT, TO_UP, TO_DOWN };

std::string keyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK)
        return "escape";
    std::string name = SDL_GetKeyName(key);
    for (char& ch : name)
        ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

// The modifiers held with a key, as the run time names them: "ctrl+", "alt+", "shift+", in that order. A
// modifier key itself goes without its own.
std::string modifierPrefix(SDL_Keycode key, Uint16 mod) {
    const auto is = [key](SDL_Keycode left, SDL_Keycode right) { return key == left || key == right; };
    std::string prefix;
    if ((mod & KMOD_CTRL) && !is(SDLK_LCTRL, SDLK_RCTRL))
        prefix += "ctrl+";
    if ((mod & KMOD_ALT) && !is(SDLK_LALT, SDLK_RALT))
        prefix += "alt+";
    if ((mod & KMOD_SHIFT) && !is(SDLK_LSHIFT, SDLK_RSHIFT))
        prefix += "shift+";
    return prefix;
}

// Keys that a held key repeats, as a desktop's do: the ones that step through the board or the buttons.
bool repeats(SDL_Keycode key) {
    return key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN || key == SDLK_TAB;
}

// The pad's buttons that the game takes, by the run time's names; the d-pad's are directions.
const char* padButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "a";
    case SDL_CONTROLLER_BUTTON_B:
        return "b";
    case SDL_CONTROLLER_BUTTON_START:
        return "start";
    default:
        return nullptr;
    }
}

int dpadDirection(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return TO_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return TO_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return TO_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return TO_DOWN;
    default:
        return -1;
    }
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
    : runtime_(runtime), window_(window), wakeEvent_(SDL_RegisterEvents(1)) {
    // Controllers plugged in already are announced as added by the first poll, like those plugged in later.
    padSystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!padSystem_)
        runtime_.log().info(std::string("gamepads cannot be used: ") + SDL_GetError());
}

EventPump::~EventPump() {
    for (SDL_GameController* pad : pads_)
        SDL_GameControllerClose(pad);
    if (padSystem_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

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
            runtime_.post([&runtime = runtime_] { runtime.applicationQuit(); });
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
        // Held or not: a mouse that passes over a button shows it.
        if (!fingerHeld_ && event.motion.which != SDL_TOUCH_MOUSEID)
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
        const SDL_Keycode key = event.key.keysym.sym;
        if (event.key.repeat && !repeats(key))
            break;
        const std::string name = modifierPrefix(key, event.key.keysym.mod) + keyName(key);
        if (name == QUIT_KEY) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            handle(quit);
            break;
        }
        const bool altEnter =
            (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
        if (key == SDLK_F11 || altEnter)
            window_.toggleFullscreen();
        runtime_.keyDown(name);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        handlePad(event);
        break;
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
    case SDL_WINDOWEVENT_LEAVE:
        if (!mouseHeld_ && !fingerHeld_)
            runtime_.pointerLeave();
        break;
    default:
        break;
    }
}

void EventPump::handlePad(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
            pads_.push_back(pad);
            const char* name = SDL_GameControllerName(pad);
            runtime_.log().info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads_, [&](SDL_GameController* pad) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != event.cdevice.which)
                return false;
            SDL_GameControllerClose(pad);
            return true;
        });
        // What it held comes up with it.
        for (std::size_t d = 0; d < std::size(DIRECTIONS); ++d) {
            dpad_[d] = stick_[d] = false;
            direction(static_cast<int>(d));
        }
        for (const char* button : {"a", "b", "start"})
            if (std::erase(padHeld_, button) > 0)
                runtime_.padUp(button);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        if (const int d = dpadDirection(event.cbutton.button); d >= 0) {
            dpad_[static_cast<std::size_t>(d)] = down;
            direction(d);
        } else if (const char* button = padButton(event.cbutton.button)) {
            const bool held = std::find(padHeld_.begin(), padHeld_.end(), button) != padHeld_.end();
            if (down && !held) {
                padHeld_.emplace_back(button);
                runtime_.padDown(button);
            } else if (!down && held) {
                std::erase(padHeld_, button);
                runtime_.padUp(button);
            }
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const Uint8 axis = event.caxis.axis;
        if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)
            break;
        const int value = event.caxis.value;
        const int less = axis == SDL_CONTROLLER_AXIS_LEFTX ? TO_LEFT : TO_UP;
        const int more = axis == SDL_CONTROLLER_AXIS_LEFTX ? TO_RIGHT : TO_DOWN;
        for (const auto& [d, reach] : {std::pair{less, -value}, std::pair{more, value}}) {
            bool& held = stick_[static_cast<std::size_t>(d)];
            held = held ? reach > STICK_RELEASE : reach > STICK_PRESS;
            direction(d);
        }
        break;
    }
    default:
        break;
    }
}

void EventPump::direction(int d) {
    const auto at = static_cast<std::size_t>(d);
    const bool held = dpad_[at] || stick_[at];
    if (held == directionHeld_[at])
        return;
    directionHeld_[at] = held;
    if (held)
        runtime_.padDown(DIRECTIONS[at]);
    else
        runtime_.padUp(DIRECTIONS[at]);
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
    // Events come between frames, where the clock still reads the last one: the step goes into the next
    // frame, so that what its hooks stamp or wait for counts from the moment it came.
    runtime_.post([&runtime = runtime_, pause] { runtime.applicationPause(pause); });
}

} // namespace glint
