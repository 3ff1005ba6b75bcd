/*
 * Forwards playback to a replaceable output through a table from the ids handed out to the
 * output's own voices. Callers see only the outer ids, so a switch can change the inner ones
 * beneath them. Clips are kept by pointer, so a looping clip must outlive its voice.
 */
#include "runtime/sdl/AudioSwitch.h"

#include "runtime/SilentAudio.h"

namespace glint {

AudioSwitch::AudioSwitch(std::unique_ptr<AudioDevice> output)
    : output_(output ? std::move(output) : std::make_unique<SilentAudio>()) {}

std::unique_ptr<AudioDevice> AudioSwitch::switchTo(std::unique_ptr<AudioDevice> output) {
    if (!output)
        return nullptr;
    // Runs before the swap, since the inner ids mean something only to the old output. A loop that
    // has already ended is dropped like a one-shot.
    for (auto it = voices_.begin(); it != voices_.end();) {
        Playing& p = it->second;
        const bool carry = p.loop && output_->playing(p.inner);
        output_->stop(p.inner);
        if (carry) {
            p.inner = 0;
            ++it;
        } else {
            it = voices_.erase(it);
        }
    }
    std::swap(output_, output);
    // Only loops are left, hence the fixed true. Each starts at its last set volume; one that the
    // new output refuses with 0 is erased.
    for (auto it = voices_.begin(); it != voices_.end();) {
        it->second.inner = output_->play(*it->second.clip, it->second.volume, true);
        it = it->second.inner ? std::next(it) : voices_.erase(it);
    }
    return output;
}

AudioDevice::Voice AudioSwitch::play(const AudioClip& clip, float volume, bool loop) {
    const Voice inner = output_->play(clip, volume, loop);
    if (!inner)
        return 0;
    // Finished one-shots are forgotten as new voices start, so the table stays small.
    std::erase_if(voices_,
                  [this](const auto& v) { return !v.second.loop && !output_->playing(v.second.inner); });
    // Ids count up from 1, which leaves 0 to mean a failed play.
    const Voice voice = next_++;
    voices_[voice] = {inner, &clip, volume, loop};
    return voice;
}

void AudioSwitch::stop(Voice voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        output_->stop(it->second.inner);
        voices_.erase(it);
    }
}

void AudioSwitch::setVolume(Voice voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.volume = volume;
        output_->setVolume(it->second.inner, volume);
    }
}

bool AudioSwitch::playing(Voice voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && output_->playing(it->second.inner);
}

void AudioSwitch::update(double now) {
    output_->update(now);
}

} // namespace glint
