#include "runtime/sdl/SdlSession.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace glint {

namespace {
// Video drivers whose windows nobody sees.
bool unseen(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// libwayland reaches a compositor only through WAYLAND_SOCKET, an absolute WAYLAND_DISPLAY or a socket in
// XDG_RUNTIME_DIR. Without any of them its probe can only fail, and it says so on stderr before our own
// message.
bool waylandReachable() {
    for (const char* name : {"WAYLAND_SOCKET", "XDG_RUNTIME_DIR"})
        if (const char* value = SDL_getenv(name); value && *value)
            return true;
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    return display && display[0] == '/';
}
} // namespace

SdlSession::SdlSession() {
    // SDL's video asks the session bus about the screensaver and input methods. With no session bus
    // named, libdbus "autolaunches" one: a dbus-launch and a dbus-daemon of the game's own, which outlive
    // it. An address it cannot use makes it give up quietly instead.
    if (const char* bus = SDL_getenv("DBUS_SESSION_BUS_ADDRESS"); !bus || !*bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // X's input method reads the locale's whole table of compose sequences when the video starts, some
    // 13 ms of a cold start, for accents the game never takes: what a player types is letters and digits,
    // which come through without it. Someone who names a table of their own keeps it.
    if (const char* compose = SDL_getenv("XCOMPOSEFILE"); !compose || !*compose)
        ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    // A puzzle that is left alone should not keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool chosen = asked && *asked;
    if (!chosen && !waylandReachable()) {
        std::string drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            if (const std::string_view name = SDL_GetVideoDriver(i); name != "wayland")
                drivers.append(drivers.empty() ? "" : ",").append(name);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // With no display SDL falls back on drivers whose windows nobody sees; only someone who names one in
    // SDL_VIDEODRIVER gets them.
    if (unseen(SDL_GetCurrentVideoDriver()) && !chosen) {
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
