#pragma once

#include "runtime/AudioDevice.h"
#include "runtime/Component.h"

#include <vector>

namespace glint {

struct AudioClip;

// An object's audio output: a clip slot played with play() (looping when `loop`), one-shots on top of it,
// a volume and a mute flag. Muting silences every voice of the output without stopping it.
class AudioOutput : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(const AudioClip& clip, float volumeScale = 1);

    bool mute() const { return mute_; }
    void setMute(bool mute);

    void onDestroy() override;

private:
    float gain(float scale) const { return mute_ ? 0 : volume * scale; }

    AudioDevice::Voice main_ = 0;
    struct OneShot {
        AudioDevice::Voice voice;
        float scale;
    };
    std::vector<OneShot> oneShots_;
    bool mute_ = false;
};

} // namespace glint
