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

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace glint;

namespace {

std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

pid_t spawn(const std::vector<std::string>& args, int keepFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    (void)keepFd;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An X server of our own, on the first free display number (Xvfb picks it and tells us through a pipe).
class Xvfb {
public:
    explicit Xvfb(const std::string& binary) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = spawn({binary, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-noreset"},
                     fds[1]);
        ::close(fds[1]);
        std::string number;
        char ch;
        while (pid_ > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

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
    void onTouchBegan() override { ++began; }
    void onTouchEnded() override { ++ended; }
    void onApplicationQuit() override { ++quits; }
    int began = 0;
    int ended = 0;
    int quits = 0;
};

TEST(Window, OpensTakesAClickThroughTheLetterboxAndQuitsCleanly) {
    const std::string xvfb = onPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb binary";
    const std::string xdotool = onPath("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is needed with Xvfb (scripts/install-deps installs both)";
    Xvfb server(xvfb);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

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
    ::unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(timedOut) << "stage " << stage;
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

} // namespace
