// The session's start on a private X server: what it sets up for SDL's video, and that typing still
// reaches the game through it.
#include "runtime/sdl/SdlSession.h"

#include "runtime/sdl/Xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <SDL_syswm.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace glint;
using namespace glint::test;

namespace {

struct Session : OnPrivateX {
    void SetUp() override {
        OnPrivateX::SetUp();
        ::unsetenv("XCOMPOSEFILE");
    }
    void TearDown() override { ::unsetenv("XCOMPOSEFILE"); }
};

TEST_F(Session, TheComposeTableIsLeftEmptyUnlessOneIsNamed) {
    struct Case {
        const char* named; // null: unset
        const char* used;
    };
    const Case cases[] = {{nullptr, "/dev/null"}, {"", "/dev/null"}, {"/home/someone/.XCompose", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named ? c.named : "(unset)");
        if (c.named)
            ::setenv("XCOMPOSEFILE", c.named, 1);
        else
            ::unsetenv("XCOMPOSEFILE");
        SdlSession session;
        const char* now = std::getenv("XCOMPOSEFILE");
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, c.used ? c.used : c.named);
    }
}

TEST_F(Session, LettersAndDigitsAreTypedWithoutAComposeTable) {
    // SDL's X11 code sends the window manager's messages even where there is none; a loaded X server can
    // answer one of them with BadWindow, and Xlib's own handler would end the test there. SDL passes an
    // error on to the handler it found when its video started.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    SdlSession session;
    SDL_Window* window = SDL_CreateWindow("typing", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_StartTextInput();
    const std::string typed = "Ab3z9Q";
    std::string text;
    pid_t typist = -1;
    const double deadline = SdlSession::seconds() + 20;
    while (text.size() < typed.size() && SdlSession::seconds() < deadline) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100))
            continue;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && typist < 0)
            typist = spawn({xdotool, "type", "--delay", "20", typed});
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_RaiseWindow(window); // no window manager gives it the focus
        else if (e.type == SDL_TEXTINPUT)
            text += e.text.text;
    }
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    ASSERT_GT(typist, 0) << "the window never had the focus";
    EXPECT_EQ(exitCode(typist), 0);
    EXPECT_EQ(text, typed);
}

} // namespace
