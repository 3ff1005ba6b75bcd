#pragma once

#include "runtime/AudioDevice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace glint {

class Log;

// Sound output through SDL2_mixer: one mixer channel per voice. Clips are converted once, on first play,
// into the format the device really opened with, and kept until the device closes; a clip whose version
// has changed since is converted again.
class MixerAudio : public AudioDevice {
public:
    // Opens the sound output. With no sound device it retries with SDL's `fallbackDriver` (which plays
    // into the void), and when that fails too returns a SilentAudio; either way the log says so in one
    // line, and the game runs on. SDL's dummy and disk drivers, which nobody listens to live, open at a low
    // rate with half-second buffers, so that their thread seldom wakes.
    static std::unique_ptr<AudioDevice> open(Log& log, const char* fallbackDriver = "dummy");
    // For the end of the process. Closing a device waits for SDL to drain it, up to three of its buffers:
    // 1.5 s on the dummy driver. A device on that driver is left open, silent, for the process's end to
    // take; any other is closed here as its destructor closes it.
    static void closeAtExit(std::unique_ptr<AudioDevice> device);

    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    Voice play(const AudioClip& clip, float volume, bool loop) override;
    void stop(Voice voice) override;
    void setVolume(Voice voice, float volume) override;
    bool playing(Voice voice) const override;

    const std::string& driver() const { return driver_; }
    int sampleRate() const { return rate_; }
    // The memory the converted clips take.
    std::size_t bytesHeld() const;

private:
    MixerAudio(std::string driver, int rate, std::uint16_t format, int channels);
    Mix_Chunk* chunk(const AudioClip& clip);
    // The clip in the device's format; empty when SDL cannot convert it.
    std::vector<std::uint8_t> convert(const AudioClip& clip) const;
    int channelOf(Voice voice) const;

    struct Converted {
        std::uint64_t version; // to notice a clip replaced under the same address
        std::vector<std::uint8_t> pcm;
        Mix_Chunk* chunk;
    };
    std::string driver_;
    int rate_;
    std::uint16_t format_;
    int channels_;
    std::map<const AudioClip*, Converted> clips_;
    std::vector<Converted> retired_; // replaced clips, freed only when the device closes
    std::vector<Voice> owners_;      // the voice each mixer channel plays, 0 for none
    Voice nextVoice_ = 1;
};

} // namespace glint
