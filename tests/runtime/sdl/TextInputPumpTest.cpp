// Typing through the window: SDL's text events reach the game as typed text, and SDL takes key presses as
// text only while the game asks for it. On SDL's dummy video driver, which needs no display.
#include "runtime/Runtime.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/SceneFiles.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace glint;

namespace {

struct TextPump : ::testing::Test {
    static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
    static void TearDownTestSuite() { ::unsetenv("SDL_VIDEODRIVER"); }

    test::SceneFiles files{"text-pump"};
    SdlSession session;
    Runtime rt;
    WindowPresenter window{{.assetsDir = files.dir(), .width = 240, .height = 400}, rt.log()};
    EventPump pump{rt, window};

    void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    void typed(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
};

TEST_F(TextPump, TextEventsBecomeTypedTextForTheNextFrame) {
    rt.setTextInput(true);
    ASSERT_TRUE(pump.poll());
    typed("An");
    typed("n\xc3\xa9");
    ASSERT_TRUE(pump.poll());
    rt.step();
    EXPECT_EQ(rt.typedText(), "Ann\xc3\xa9");
}

TEST_F(TextPump, SdlTakesTextOnlyWhileTheGameAsksForIt) {
    ASSERT_TRUE(pump.poll());
    EXPECT_FALSE(SDL_IsTextInputActive()) << "SDL's own default (on) is not followed";
    rt.setTextInput(true);
    ASSERT_TRUE(pump.waitFor(0.001));
    EXPECT_TRUE(SDL_IsTextInputActive());
    rt.setTextInput(false);
    ASSERT_TRUE(pump.poll());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

} // namespace
