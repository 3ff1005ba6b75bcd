#pragma once

#include "runtime/AudioDevice.h"

#include <memory>
#include <unordered_map>

namespace glint {

// An audio device whose output can be replaced while the game runs, so that the real sound device (slow
// to open where none exists: the system tries every driver) can be opened after the first frame is
// shown. Voices keep their ids across a switch; looping voices start again on the new output, one-shots
// that were playing are let go.
class AudioSwitch : public AudioDevice {
public:
    explicit AudioSwitch(std::unique_ptr<AudioDevice> output);

    // Hands back the output it replaces; none when `output` is empty, which changes nothing.
    std::unique_ptr<AudioDevice> switchTo(std::unique_ptr<AudioDevice> output);
    AudioDevice& output() { return *output_; }

    Voice play(const AudioClip& clip, float volume, bool loop) override;
    void stop(Voice voice) override;
    void setVolume(Voice voice, float volume) override;
    bool playing(Voice voice) const override;
    void update(double now) override;

private:
    struct Playing {
        Voice inner;
        const AudioClip* clip;
        float volume;
        bool loop;
    };
    std::unique_ptr<AudioDevice> output_;
    std::unordered_map<Voice, Playing> voices_;
    Voice next_ = 1;
};

} // namespace glint
