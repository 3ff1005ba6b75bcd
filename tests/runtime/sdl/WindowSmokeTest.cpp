// Opens the real window on a private X server, clicks into it with xdotool, and quits as the desktop
// would ask (SIGTERM).
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/SceneFiles.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowLoop.h"
#include "runtime/sdl/WindowPresenter.h"
#include "runtime/sdl/Xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

using namespace glint;
using namespace glint::test;

namespace {

// The colour the window's surface holds at a window pixel, as 0xRRGGBB.
std::uint32_t shown(SDL_Window* window, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return 0xFFFFFFFF;
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    std::uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], surface->format, &r, &g, &b);
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

class Touches : public Component {
public:
    // Asks for every frame, so that the test's checks after each step keep running while the scene
    // itself stands still.
    void update() override {}
    void onTouchBegan() override { ++began; }
    void onTouchEnded() override { ++ended; }
    void onApplicationQuit() override { ++quits; }
    int began = 0;
    int ended = 0;
    int quits = 0;
};

// A private X server, and SDL sent to it.
struct OnXvfb : OnPrivateX {
    void SetUp() override {
        OnPrivateX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
};

// Calls `fn` with every event as SDL queues it, inside the SDL call that makes it, for as long as it lives.
class EventWatch {
public:
    explicit EventWatch(std::function<void(const SDL_Event&)> fn) : fn_(std::move(fn)) {
        SDL_AddEventWatch(&EventWatch::call, this);
    }
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;
    ~EventWatch() { SDL_DelEventWatch(&EventWatch::call, this); }

private:
    static int call(void* self, SDL_Event* event) {
        static_cast<EventWatch*>(self)->fn_(*event);
        return 0;
    }
    std::function<void(const SDL_Event&)> fn_;
};

bool isWindowEvent(const SDL_Event& e, SDL_WindowEventID id) {
    return e.type == SDL_WINDOWEVENT && e.window.event == id;
}

TEST_F(OnXvfb, AWindowOpensTakesAClickThroughTheLetterboxAndQuitsCleanly) {
    test::SceneFiles files("window");
    const std::string title = "glint-smoke-" + std::to_string(::getpid());
    SdlSession session;
    Runtime rt;
    WindowPresenter window({.title = title, .assetsDir = files.dir(), .width = 240, .height = 400}, rt.log());
    ASSERT_EQ(window.screenWidth(), 240);
    ASSERT_EQ(window.screenHeight(), 400);
    rt.setScreenSize(window.screenWidth(), window.screenHeight());

    // Two halves of the frame, each a picture with its own touch area.
    auto& camera = rt.create("MainCamera").add<Camera>();
    camera.orthographicSize = 4;
    rt.setMainCamera(&camera);
    auto half = [&](const char* name, const char* picture, float x) -> Touches& {
        SceneObject& o = rt.create(name);
        o.setPosition({x, 0, 0});
        o.add<PictureRenderer>(&rt.addTexture({picture, 100, 100, picture}), 2.4f, 8.0f);
        o.add<TouchArea>(2.4f, 8.0f);
        return o.add<Touches>();
    };
    Touches& left = half("Left", "red.svg", -1.2f);
    Touches& right = half("Right", "blue.svg", 1.2f);

    // The window is shown with its first frame already drawn: at that moment its surface holds the picture.
    std::uint32_t atShow = 0xFFFFFFFF;
    const EventWatch showing([&](const SDL_Event& e) {
        if (isWindowEvent(e, SDL_WINDOWEVENT_SHOWN))
            atShow = shown(window.window(), 60, 200);
    });

    EventPump events(rt, window);
    WindowLoop loop(rt, window, events);
    enum { OPENING, WIDENING, POINTING, CLICKING, SETTLING, QUITTING } stage = OPENING;
    int stillFrames = 0;
    std::uint64_t drawnAtResize = 0;
    std::uint32_t leftBar = 0, leftHalf = 0, rightHalf = 0;
    pid_t mover = -1;
    pid_t clicker = -1;
    const double deadline = SdlSession::seconds() + 30;
    bool timedOut = false;
    loop.run([&] {
        switch (stage) {
        case OPENING:
            if (window.shown() && window.framesDrawn() > 0) {
                // Twice as wide: bars of 120 px left and right of the 240 px picture.
                SDL_SetWindowSize(window.window(), 480, 400);
                drawnAtResize = window.framesDrawn();
                stage = WIDENING;
            }
            break;
        case WIDENING:
            if (window.framesDrawn() > drawnAtResize) {
                // The new, larger surface is drawn whole, letterbox included. A frame may still come at the
                // old size before the window has really grown: then look again at the next one.
                drawnAtResize = window.framesDrawn();
                leftBar = shown(window.window(), 60, 200);
                leftHalf = shown(window.window(), 180, 200);
                rightHalf = shown(window.window(), 300, 200);
                if (leftBar != 0x000000u || leftHalf != 0xFF0000u || rightHalf != 0x0000FFu)
                    break;
                // x 180 in the window is x 60 of the picture: the left half. Unmapped, it would be the right.
                mover = spawn({xdotool, "search", "--name", "^" + title + "$", "mousemove", "--window", "%1",
                               "180", "200"});
                stage = POINTING;
            }
            break;
        case POINTING:
            // A click that comes before the pointer has entered the window is lost, so wait for SDL to see
            // it.
            if (SDL_GetMouseFocus() == window.window()) {
                clicker = spawn({xdotool, "click", "1"});
                stage = CLICKING;
            }
            break;
        case CLICKING:
            if (left.ended > 0 || right.ended > 0)
                stage = SETTLING;
            break;
        case SETTLING:
            if (++stillFrames == 20) {
                std::raise(SIGTERM); // SDL turns it into a quit event
                stage = QUITTING;
            }
            break;
        case QUITTING:
            break;
        }
        timedOut = SdlSession::seconds() > deadline;
        return timedOut;
    });

    EXPECT_FALSE(timedOut) << "stage " << stage;
    EXPECT_EQ(atShow, 0xFF0000u) << "the first frame was drawn before the window was shown";
    EXPECT_EQ(leftBar, 0x000000u);
    EXPECT_EQ(leftHalf, 0xFF0000u);
    EXPECT_EQ(rightHalf, 0x0000FFu);
    ASSERT_GT(mover, 0);
    EXPECT_EQ(exitCode(mover), 0) << "xdotool found the window";
    ASSERT_GT(clicker, 0);
    EXPECT_EQ(exitCode(clicker), 0) << "xdotool clicked";
    EXPECT_EQ(left.began, 1);
    EXPECT_EQ(left.ended, 1);
    EXPECT_EQ(right.began + right.ended, 0);
    EXPECT_TRUE(events.quitting());
    EXPECT_EQ(left.quits, 1) << "the quit step reached the scene once";
    EXPECT_GE(window.framesSkipped(), 18u) << "a still scene is not drawn again";
    EXPECT_LE(window.framesDrawn(), 6u);
}

// The process's peak resident memory in kB.
long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

TEST_F(OnXvfb, AWindowStretchedFarBeyondTheDisplayDrawsAtMostAtItsSize) {
    test::SceneFiles files("stretch");
    const std::string title = "glint-stretch-" + std::to_string(::getpid());
    SdlSession session;
    Runtime rt;
    WindowPresenter window({.title = title, .assetsDir = files.dir(), .width = 240, .height = 400}, rt.log());
    rt.setScreenSize(window.screenWidth(), window.screenHeight());
    auto& camera = rt.create("MainCamera").add<Camera>();
    camera.orthographicSize = 4;
    rt.setMainCamera(&camera);
    SceneObject& picture = rt.create("Picture");
    picture.add<PictureRenderer>(&rt.addTexture({"red", 100, 100, "red.svg"}), 4.8f, 8.0f);
    picture.add<Touches>();

    // What SDL heard of the window's size, as the X server reported it.
    int widest = 0;
    const EventWatch sizes([&](const SDL_Event& e) {
        if (isWindowEvent(e, SDL_WINDOWEVENT_RESIZED))
            widest = std::max(widest, e.window.data1);
    });

    EventPump events(rt, window);
    WindowLoop loop(rt, window, events);
    enum { OPENING, STRETCHING, SETTLING } stage = OPENING;
    pid_t stretcher = -1;
    std::uint64_t drawnAtStretch = 0;
    const double deadline = SdlSession::seconds() + 30;
    bool timedOut = false;
    loop.run([&] {
        switch (stage) {
        case OPENING:
            if (window.framesDrawn() > 0) {
                // As a program would, with no window manager to hold the window to its maximum size.
                stretcher = spawn(
                    {xdotool, "search", "--name", "^" + title + "$", "windowsize", "%1", "20000", "20000"});
                stage = STRETCHING;
            }
            break;
        case STRETCHING:
            if (widest >= 20000) {
                drawnAtStretch = window.framesDrawn();
                stage = SETTLING;
            }
            break;
        case SETTLING:
            break;
        }
        timedOut = SdlSession::seconds() > deadline;
        return timedOut || (stage == SETTLING && window.framesDrawn() > drawnAtStretch);
    });

    EXPECT_FALSE(timedOut) << "stage " << stage;
    ASSERT_GT(stretcher, 0);
    EXPECT_EQ(exitCode(stretcher), 0) << "xdotool found and stretched the window";
    EXPECT_GE(widest, 20000);
    // The Xvfb screen is 1024 x 768.
    EXPECT_LE(window.outputWidth(), 1024);
    EXPECT_LE(window.outputHeight(), 768);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.window(), &w, &h);
    EXPECT_LE(w, 1024);
    EXPECT_LE(h, 768);
    EXPECT_LT(peakKilobytes(), 1L << 20) << "a 20000 x 20000 surface takes 1.6 GB";
}

} // namespace