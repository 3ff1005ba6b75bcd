/*
 * Plays sounds through the runtime's audio device, holding one voice for the main clip and a list
 * for one-shots, with volumes passed through gain() so that mute reaches both.
 */
#include "runtime/AudioOutput.h"

#include "runtime/AudioClip.h"
#include "runtime/Runtime.h"

namespace glint {

void AudioOutput::play() {
    AudioDevice& device = runtime().audio();
    if (main_)
        device.stop(main_);
    main_ = clip ? device.play(*clip, gain(1), loop) : 0;
}

void AudioOutput::stop() {
    if (main_)
        runtime().audio().stop(main_);
    main_ = 0;
}

bool AudioOutput::isPlaying() const {
    return main_ && runtime().audio().playing(main_);
}

void AudioOutput::playOneShot(const AudioClip& oneShot, float volumeScale) {
    AudioDevice& device = runtime().audio();
    // Finished voices are dropped before the new one is added, so the list does not grow with each
    // sound played.
    std::erase_if(oneShots_, [&](const OneShot& s) { return !device.playing(s.voice); });
    oneShots_.push_back({device.play(oneShot, gain(volumeScale), false), volumeScale});
}

void AudioOutput::setMute(bool mute) {
    mute_ = mute;
    AudioDevice& device = runtime().audio();
    if (main_)
        device.setVolume(main_, gain(1));
    // Each entry kept its own scale, so unmuting restores it: volume 0.5 at scale 0.5 returns to
    // 0.25.
    for (const OneShot& s : oneShots_)
        device.setVolume(s.voice, gain(s.scale));
}

void AudioOutput::onDestroy() {
    AudioDevice& device = runtime().audio();
    stop();
    for (const OneShot& s : oneShots_)
        device.stop(s.voice);
    oneShots_.clear();
}

} // namespace glint
