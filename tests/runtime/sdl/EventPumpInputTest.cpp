// What the pump makes of the desktop's own input: keys with their modifiers and repeats, the mouse that
// passes over the window, and game controllers, real ones of SDL's: virtual joysticks that SDL takes for
// controllers, plugged in before the pump starts or while it runs. Events go through SDL's own queue on
// its dummy video driver, which needs no display.
#include "runtime/Runtime.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/SceneFiles.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace glint;

namespace {

// The key names a frame saw, the pad's presses and holds, and where the pointer is.
class Recorder : public Component {
public:
    // Asks for each name instead of being told of events, so a frame's entries come in the order
    // of KEYS, then PAD, whatever order they were pressed in. A key or button missing from these
    // lists goes unnoticed.
    void update() override {
        for (const char* key : KEYS)
            if (runtime().keyPressed(key))
                events.push_back(std::string("key ") + key);
        for (const char* button : PAD)
            if (runtime().padPressed(button))
                events.push_back(std::string("pad ") + button);
        // Built anew in each frame, unlike the events, which pile up until frame() takes them.
        // Names are joined by a space in PAD order: B and right together read "b right".
        held.clear();
        for (const char* button : PAD)
            if (runtime().padHeld(button))
                held += std::string(held.empty() ? "" : " ") + button;
    }
    void onApplicationQuit() override { events.push_back("quit"); }
    std::vector<std::string> events;
    std::string held;

    // Holds wrong spellings beside the right ones, such as shift+left_shift beside left_shift, so
    // a key reported under both names would show up as an extra entry.
    static constexpr const char* KEYS[] = {
        "q",          "ctrl+q",           "tab", "shift+tab", "ctrl+alt+shift+x", "x",
        "left_shift", "shift+left_shift", "a",   "left",      "return",           "alt+return",
    };
    static constexpr const char* PAD[] = {"a", "b", "start", "left", "right", "up", "down"};
};

// The pump is optional so that a test chooses whether a controller is there before it starts. It
// is declared after the runtime and the window it is given, and so is destroyed before them.
struct PumpInput : ::testing::Test {
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The dummy driver's window never has the keyboard's focus, without which SDL drops a controller's
        // events.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    static void TearDownTestSuite() {
        ::unsetenv("SDL_VIDEODRIVER");
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }

    test::SceneFiles files{"pump-input"};
    SdlSession session;
    Runtime rt;
    WindowPresenter window{{.assetsDir = files.dir(), .width = 240, .height = 400}, rt.log()};
    std::optional<EventPump> pump;
    Recorder* seen = nullptr;
    std::vector<int> attached; // virtual joysticks' device indexes, newest last

    void SetUp() override {
        rt.log().setSink(nullptr);
        rt.setScreenSize(window.screenWidth(), window.screenHeight());
        seen = &rt.create("All").add<Recorder>();
        // The fixture holds its own count on the joystick subsystem, so a virtual joystick can be
        // attached before a pump exists. TearDown gives that count back.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // Drops what SDL queued while the window was made, so a frame reports only what the test
        // sends.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The reverse of the set-up: the pump first, then the joysticks still attached, then the
        // subsystem they belong to.
        pump.reset();
        while (!attached.empty())
            unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // Must come before any frame(), which uses the pump unchecked. The frame run here takes in the
    // start-up events, and what it saw is thrown away.
    void start() {
        pump.emplace(rt, window);
        frame();
    }

    // SDL copies the event into its queue, so a local one will do. It returns 1 when queued, 0
    // when a filter dropped it and a negative number on error.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Sends the key going down and no release after it.
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        push(e);
    }
    // Polls before stepping, so the step sees the input of this same call. Swapping the list out
    // leaves the recorder empty, so a later frame never repeats an earlier one's events.
    std::vector<std::string> frame() {
        open = pump->poll();
        rt.step();
        std::vector<std::string> out;
        out.swap(seen->events);
        return out;
    }
    bool open = true;
    using Seen = std::vector<std::string>;

    // A controller as SDL sees one: a virtual joystick of the controller type, with a mapping made from its
    // buttons and axes.
    void plugIn() {
        // The version must be filled in, as SDL checks it before it accepts the description.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One set bit for each button, from bit 0 up. The axes below work the same way: with 6 of
        // them, (1 << 6) - 1 = 63, six ones.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        attached.push_back(index);
        // The setters for buttons and axes take an open joystick, not a device index, so the test
        // keeps a handle of its own.
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    // Needs at least one joystick attached, since back() on an empty vector is undefined. Going
    // newest first keeps the older device indexes valid, because SDL renumbers those that follow a
    // removed one.
    void unplug() {
        if (joystick)
            SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(attached.back());
        attached.pop_back();
    }
    // Only sets the state of the virtual joystick; SDL turns it into an event when it next updates
    // its joysticks, so the change shows in the following frame().
    void button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0), 0) << SDL_GetError();
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, a, value), 0) << SDL_GetError();
    }
    SDL_Joystick* joystick = nullptr;
};

TEST_F(PumpInput, KeysComeWithTheirModifiersAndCtrlQClosesTheWindow) {
    start();
    // Left and right modifiers give the same name, and the prefixes have a fixed order: right
    // shift, left alt and right ctrl become ctrl+alt+shift.
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        const char* seen;
    } cases[] = {
        {SDLK_q, KMOD_NONE, "key q"},
        {SDLK_TAB, KMOD_LSHIFT, "key shift+tab"},
        {SDLK_x, KMOD_RSHIFT | KMOD_LALT | KMOD_RCTRL, "key ctrl+alt+shift+x"},
        {SDLK_x, KMOD_CAPS | KMOD_NUM, "key x"},      // the locks are no modifiers
        {SDLK_LSHIFT, KMOD_LSHIFT, "key left_shift"}, // a modifier key alone is itself
        {SDLK_RETURN, KMOD_LALT, "key alt+return"},   // which also toggles fullscreen
    };
    for (const auto& c : cases) {
        key(c.sym, c.mod);
        EXPECT_EQ(frame(), Seen{c.seen}) << c.seen;
    }
    // Comes last because it ends the session: from here on poll reports the window as closed.
    key(SDLK_q, KMOD_LCTRL);
    EXPECT_EQ(frame(), Seen{"quit"}) << "the quit step, and no key";
    EXPECT_FALSE(open);
}

TEST_F(PumpInput, AHeldArrowOrTabRepeatsAndOtherKeysDoNot) {
    start();
    // All four are marked as repeats with no first press before them, so what gets through does so
    // as a repeat.
    key(SDLK_LEFT, KMOD_NONE, 1);
    key(SDLK_TAB, KMOD_LSHIFT, 1);
    key(SDLK_a, KMOD_NONE, 1);
    key(SDLK_RETURN, KMOD_NONE, 1);
    EXPECT_EQ(frame(), (Seen{"key shift+tab", "key left"}));
}

TEST_F(PumpInput, TheMouseOverTheWindowMovesThePointerWithoutAPressUntilItLeaves) {
    start();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 60;
    motion.motion.y = 100;
    push(motion);
    frame();
    EXPECT_TRUE(rt.pointerInside());
    EXPECT_FALSE(rt.pointerHeld());
    EXPECT_EQ(rt.pointerPosition(), (Vec2{60, 100}));
    motion.motion.which = SDL_TOUCH_MOUSEID; // a touch screen's echo of a finger
    // Moved to x 10 so that an echo taken for the mouse would show as (10, 100).
    motion.motion.x = 10;
    push(motion);
    frame();
    EXPECT_EQ(rt.pointerPosition(), (Vec2{60, 100}));

    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = window.windowId();
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    push(leave);
    frame();
    EXPECT_FALSE(rt.pointerInside());
}

TEST_F(PumpInput, AControllerPluggedInBeforeTheStartIsHeard) {
    plugIn();
    start();
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(frame(), Seen{"pad a"});
    EXPECT_EQ(seen->held, "a");
    // A release and a press in the same frame: the release adds no event and only leaves `held`.
    button(SDL_CONTROLLER_BUTTON_A, false);
    button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(frame(), Seen{"pad start"});
    EXPECT_EQ(seen->held, "start");
    button(SDL_CONTROLLER_BUTTON_X, true); // a button the game has no use for
    EXPECT_EQ(frame(), Seen{});
}

TEST_F(PumpInput, TheDpadAndTheStickPastItsDeadZoneAreTheDirections) {
    start();
    plugIn();
    frame(); // the controller is added
    // One continuous run: each step starts from the state the last one left, so the order matters.
    // The stick has two thresholds: -15000 does not press and -20000 does, yet -13000 still holds,
    // so it cannot flicker at the edge. Stick and d-pad share a direction, which is pressed once
    // and let go when both have let go.
    const struct {
        const char* what;
        std::function<void(PumpInput&)> act;
        Seen pressed;
        const char* held;
    } steps[] = {
        {"the d-pad", [](PumpInput& t) { t.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }, {"pad up"}, "up"},
        {"its release", [](PumpInput& t) { t.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }, {}, ""},
        {"the stick within its dead zone",
         [](PumpInput& t) { t.axis(SDL_CONTROLLER_AXIS_LEFTX, -15000); },
         {},
         ""},
        {"past it", [](PumpInput& t) { t.axis(SDL_CONTROLLER_AXIS_LEFTX, -20000); }, {"pad left"}, "left"},
        {"back a little: still held",
         [](PumpInput& t) { t.axis(SDL_CONTROLLER_AXIS_LEFTX, -13000); },
         {},
         "left"},
        {"the d-pad the same way adds nothing",
         [](PumpInput& t) { t.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); },
         {},
         "left"},
        {"the stick let go, the d-pad still held",
         [](PumpInput& t) { t.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); },
         {},
         "left"},
        {"the d-pad let go", [](PumpInput& t) { t.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); }, {}, ""},
        {"the stick down",
         [](PumpInput& t) { t.axis(SDL_CONTROLLER_AXIS_LEFTY, 32767); },
         {"pad down"},
         "down"},
        {"the right stick is not the left",
         [](PumpInput& t) { t.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767); },
         {},
         "down"},
    };
    for (const auto& step : steps) {
        step.act(*this);
        EXPECT_EQ(frame(), step.pressed) << step.what;
        EXPECT_EQ(seen->held, step.held) << step.what;
    }
}

TEST_F(PumpInput, AControllerPulledOutLetsGoOfWhatItHeld) {
    start();
    plugIn();
    frame();
    button(SDL_CONTROLLER_BUTTON_B, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(frame(), (Seen{"pad b", "pad right"}));
    EXPECT_EQ(seen->held, "b right");
    // No button is released first, so the pump itself has to clear what the lost controller held.
    unplug();
    frame();
    EXPECT_EQ(seen->held, "");
    plugIn(); // and another comes
    frame();
    // A press is reported only when a button goes down anew, so this also shows that the first B
    // did not stay held.
    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(frame(), Seen{"pad b"});
}

} // namespace
