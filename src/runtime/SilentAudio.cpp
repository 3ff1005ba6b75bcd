/*
 * Imitates sound output by bookkeeping alone: play() notes a start time, and update() moves the
 * clock and drops voices whose clip has run out. The clock stands still between updates, so a new
 * voice starts at the time of the last one.
 */
#include "runtime/SilentAudio.h"

#include "runtime/AudioClip.h"

namespace glint {

AudioDevice::Voice SilentAudio::play(const AudioClip& clip, float volume, bool loop) {
    const Voice voice = nextVoice_++;
    voices_[voice] = {clip.seconds(), volume, loop, now_};
    history_.push_back({clip.name, volume, loop, now_});
    return voice;
}

void SilentAudio::stop(Voice voice) {
    voices_.erase(voice);
}

void SilentAudio::setVolume(Voice voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end())
        it->second.volume = volume;
}

bool SilentAudio::playing(Voice voice) const {
    return voices_.contains(voice);
}

float SilentAudio::volume(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second.volume;
}

float SilentAudio::position(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : static_cast<float>(now_ - it->second.started);
}

void SilentAudio::update(double now) {
    now_ = now;
    // Loops stay until stop(). A 2 second clip started at 5.0 goes at the first update from 7.0
    // on.
    std::erase_if(voices_, [now](const auto& entry) {
        const Active& a = entry.second;
        return !a.loop && now - a.started >= a.length;
    });
}

} // namespace glint
