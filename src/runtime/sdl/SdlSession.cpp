#include "runtime/sdl/SdlSession.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace glint {

SdlSession::SdlSession() {
    // A puzzle that is left alone should not keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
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
