#include "runtime/sdl/SdlSession.h"

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace glint {

SdlSession::SdlSession() {
    // A puzzle that is left alone should not keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // With no display SDL falls back on drivers whose windows nobody sees; only someone who names one in
    // SDL_VIDEODRIVER gets them.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY works)");
    }
}

SdlSession::~SdlSession() {
    // Not SDL_Quit: an audio device may still be open and shuts its own subsystem down.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

double SdlSession::seconds() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

} // namespace glint
