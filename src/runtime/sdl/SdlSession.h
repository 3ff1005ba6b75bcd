#pragma once

#include <cstdint>

namespace glint {

// Keeps SDL's video and event subsystems up for as long as it lives. Offscreen drawing and audio need
// no session: the software renderer works without SDL_Init, and MixerAudio starts its own subsystem.
// Throws std::runtime_error when there is no display: no video driver starts, or only one that shows
// nothing (offscreen, dummy) unless SDL_VIDEODRIVER asks for it. Unless SDL_VIDEODRIVER names one, Wayland
// is not tried where it cannot be reached, so that no probe writes to stderr before the game's message.
// Where no session bus is named (DBUS_SESSION_BUS_ADDRESS), the process names one that cannot be reached,
// so that no bus daemon is started for the game. Where no compose table is named (XCOMPOSEFILE), X's input
// method gets an empty one: typing letters and digits needs none, and reading the locale's is slow.
class SdlSession {
public:
    SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession();

    // Seconds since an arbitrary start, from SDL's high-resolution counter.
    static double seconds();
};

} // namespace glint
