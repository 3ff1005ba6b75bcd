#pragma once

#include <cstdint>

namespace glint {

struct AudioClip;

// Where audio outputs send their sounds. A voice is one playing clip; 0 is no voice.
class AudioDevice {
public:
    using Voice = std::uint32_t;
    virtual ~AudioDevice() = default;

    virtual Voice play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void setVolume(Voice voice, float volume) = 0;
    virtual bool playing(Voice voice) const = 0;
    // Called once a frame with the frame clock.
    virtual void update(double /*now*/) {}
};

} // namespace glint
