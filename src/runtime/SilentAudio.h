#pragma once

#include "runtime/AudioDevice.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace glint {

// The audio device of headless runs and of machines without a sound card: voices last as long as their
// clip on the frame clock, and every play is recorded so that tests can hear what the game played.
class SilentAudio : public AudioDevice {
public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
        double time;
    };

    Voice play(const AudioClip& clip, float volume, bool loop) override;
    void stop(Voice voice) override;
    void setVolume(Voice voice, float volume) override;
    bool playing(Voice voice) const override;
    void update(double now) override;

    const std::vector<Played>& history() const { return history_; }
    void clearHistory() { history_.clear(); }
    float volume(Voice voice) const;
    // Seconds the voice has played so far (loops keep counting).
    float position(Voice voice) const;

private:
    struct Active {
        float length;
        float volume;
        bool loop;
        double started;
    };
    std::unordered_map<Voice, Active> voices_;
    std::vector<Played> history_;
    Voice nextVoice_ = 1;
    double now_ = 0;
};

} // namespace glint
