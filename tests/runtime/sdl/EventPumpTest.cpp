// The window's events as the game sees them, fed to the pump through SDL's own queue on SDL's dummy video
// driver, which needs no display.
#include "runtime/sdl/EventPump.h"

#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "runtime/sdl/SceneFiles.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace glint;

namespace {

// Everything that reaches the scene, in order.
class Recorder : public Component {
public:
    // Keys are asked for once a frame, while touches, pauses and the quit arrive as calls. All go
    // into one list, so their order within a frame can be checked.
    void update() override {
        for (const char* key : {"escape", "f11", "return", "space"})
            if (runtime().keyPressed(key))
                events.push_back(std::string("key ") + key);
    }
    void onTouchBegan() override { events.push_back("began " + where()); }
    void onTouchEnded() override { events.push_back("ended " + where()); }
    void onApplicationPause(bool paused) override { events.push_back(paused ? "pause" : "resume"); }
    void onApplicationQuit() override { events.push_back("quit"); }
    std::vector<std::string> events;

private:
    // The pointer in whole pixels; the cast drops any fraction, which keeps the expected strings
    // simple.
    std::string where() const {
        const Vec2 p = runtime().pointerPosition();
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
};

// A 240 x 400 window whose whole picture is one touch area.
struct Pump : ::testing::Test {
    // Set before the fixture's members are built, because SDL reads the variable when its video
    // starts.
    static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
    static void TearDownTestSuite() { ::unsetenv("SDL_VIDEODRIVER"); }

    test::SceneFiles files{"pump"};
    SdlSession session;
    Runtime rt;
    WindowPresenter window{{.assetsDir = files.dir(), .width = 240, .height = 400}, rt.log()};
    EventPump pump{rt, window};
    Recorder* seen = nullptr;

    void SetUp() override {
        rt.setScreenSize(window.screenWidth(), window.screenHeight());
        auto& camera = rt.create("MainCamera").add<Camera>();
        // Half the view's height, so 8 units span 400 pixels, 50 to a unit, and the 240 pixels of
        // width are 4.8 units. That is where the 4.8 by 8 of the touch area comes from; change one
        // and the others must follow.
        camera.orthographicSize = 4;
        rt.setMainCamera(&camera);
        SceneObject& all = rt.create("All");
        all.add<TouchArea>(4.8f, 8.0f);
        seen = &all.add<Recorder>();
        // Making the window queues events of its own, focus among them, which would otherwise turn
        // up in the first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.windowId();
        e.window.event = static_cast<Uint8>(id);
        push(e);
    }
    // Fills the button part of the event only, so it fits presses and releases but not motion.
    void mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // SDL gives a finger's place as a share of the window: 0.25, 0.5 is 0.25 * 240 = 60 and 0.5 *
    // 400 = 200.
    void finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        push(e);
    }
    // What the pump and one frame made of the queued events.
    std::vector<std::string> frame() {
        // Poll first: the step then works on the events queued just before.
        open = pump.poll();
        rt.step();
        std::vector<std::string> out;
        out.swap(seen->events);
        return out;
    }
    bool open = true;
    using Seen = std::vector<std::string>;
};

TEST_F(Pump, AFingerIsOneTouchAndItsMouseEchoIsDropped) {
    // SDL sends every finger a second time as a mouse, the mouse first; the game must see it once, as the
    // finger.
    mouse(SDL_MOUSEBUTTONDOWN, 61, 201, SDL_TOUCH_MOUSEID);
    // The echo above is a pixel off, at 61,201, so the text recorded shows which of the two was
    // taken.
    finger(SDL_FINGERDOWN, 0.25f, 0.5f);
    EXPECT_EQ(frame(), Seen{"began 60,200"});
    finger(SDL_FINGERDOWN, 0.75f, 0.5f, 8); // a second finger is not a second touch
    mouse(SDL_MOUSEBUTTONUP, 121, 101, SDL_TOUCH_MOUSEID);
    // The first finger again, by the default id 7, lifted at 0.5 * 240 = 120 and 0.25 * 400 = 100.
    // The end is reported there, not where the second finger came down.
    finger(SDL_FINGERUP, 0.5f, 0.25f);
    EXPECT_EQ(frame(), Seen{"ended 120,100"});

    mouse(SDL_MOUSEBUTTONDOWN, 30, 40, 0, SDL_BUTTON_RIGHT); // only the left button touches
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    EXPECT_EQ(frame(), Seen{"began 30,40"});
    mouse(SDL_MOUSEBUTTONUP, 200, 300);
    EXPECT_EQ(frame(), Seen{"ended 200,300"});
}

TEST_F(Pump, EscapeIsTheBackKeyAndF11OrAltEnterToggleFullscreen) {
    key(SDLK_ESCAPE);
    EXPECT_EQ(frame(), Seen{"key escape"});
    key(SDLK_AC_BACK); // a keyboard's Back key is the same
    EXPECT_EQ(frame(), Seen{"key escape"});
    EXPECT_FALSE(window.fullscreen());

    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        Uint8 repeat;
        bool toggles;
    };
    // The window keeps its state from case to case, so these run in order: fullscreen is on after
    // F11, still on after its repeat, off after Alt+Return, still off after a plain Return, on
    // after Alt with the keypad's Enter, and still on after Alt+Space.
    const Case cases[] = {
        {SDLK_F11, KMOD_NONE, 0, true},      {SDLK_F11, KMOD_NONE, 1, false}, // a held key toggles once
        {SDLK_RETURN, KMOD_LALT, 0, true},   {SDLK_RETURN, KMOD_NONE, 0, false},
        {SDLK_KP_ENTER, KMOD_RALT, 0, true}, {SDLK_SPACE, KMOD_LALT, 0, false},
    };
    bool expected = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + (c.mod ? " with Alt" : "") +
                     (c.repeat ? " repeated" : ""));
        key(c.sym, c.mod, c.repeat);
        frame();
        // Flips the expectation when the case toggles and keeps it otherwise: true != true is
        // false, true != false is true.
        expected = expected != c.toggles;
        EXPECT_EQ(window.fullscreen(), expected);
    }
}

TEST_F(Pump, LosingFocusOrMinimisingPausesOnceAndEndsAHeldTouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 60, 200);
    EXPECT_EQ(frame(), Seen{"began 60,200"});
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(frame(), (Seen{"pause", "ended 60,200"})) << "a press that will never come up is ended";
    // Focus and minimising are two separate reasons to pause. The second adds no second pause, and
    // regaining focus alone does not resume, since both must be over. The late mouse release is
    // silent as well, because the pause has already ended that touch.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); // still minimised
    mouse(SDL_MOUSEBUTTONUP, 60, 200);
    EXPECT_EQ(frame(), Seen{});
    EXPECT_TRUE(pump.paused());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(frame(), Seen{"resume"});
    EXPECT_FALSE(pump.paused());
}

TEST_F(Pump, ClosingTheWindowQuitsOnce) {
    // SDL follows the closing of the last window with a quit event, so both can reach one poll;
    // the scene must still hear of it once.
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(frame(), Seen{"quit"});
    EXPECT_FALSE(open);
    EXPECT_TRUE(pump.quitting());
}

} // namespace
