/*
 * Controls the audio output on the same object and keeps a table of clip numbers still in their
 * no-repeat interval. CheckSoundById enters a number and starts the per-step updateTime, which
 * takes expired entries out and stops itself once the table is empty. Without an audio output the
 * playback controls do nothing, but the table still works.
 */
#include "display/SoundBase.h"

#include "runtime/AudioOutput.h"
#include "runtime/Runtime.h"

#include <algorithm>

namespace glint {

const MethodTable& SoundBase::methods() {
    static const MethodTable table(nullptr, {MethodTable::bind<&SoundBase::updateTime>("updateTime")});
    return table;
}

void SoundBase::start() {
    DalayTime = 0.02f;
    // A guarded play in the player's very first frame may have made the table already: keep its entry.
    if (!WaitHash)
        WaitHash = std::make_unique<std::vector<SoundUO>>();
}

AudioOutput* SoundBase::output() const {
    return object().get<AudioOutput>();
}

void SoundBase::Mute() {
    if (auto* out = output())
        out->setMute(true);
}

void SoundBase::UnMute() {
    if (auto* out = output())
        out->setMute(false);
}

void SoundBase::Pause() {
    if (auto* out = output())
        out->stop();
    // Forgetting the intervals lets a clip held back before the pause sound at once afterwards.
    if (WaitHash) {
        RemoveEnterFrame();
        WaitHash->clear();
    }
}

void SoundBase::Resume() {
    if (auto* out = output())
        out->play();
}

bool SoundBase::CheckSoundById(int SoundId, float WaitTime) {
    if (!WaitHash)
        WaitHash = std::make_unique<std::vector<SoundUO>>();
    auto& table = *WaitHash;
    // A refused request leaves the existing entry as it was, so repeated requests don't lengthen
    // the interval.
    if (std::any_of(table.begin(), table.end(), [SoundId](const SoundUO& s) { return s.id == SoundId; }))
        return false;
    table.push_back({SoundId, runtime().time(), WaitTime});
    if (!Runing)
        onEnterFrame("updateTime");
    return true;
}

void SoundBase::updateTime() {
    if (!WaitHash || WaitHash->empty()) {
        RemoveEnterFrame();
        return;
    }
    const double now = runtime().time();
    auto& table = *WaitHash;
    // At most one entry expires per step.
    auto expired = std::find_if(table.begin(), table.end(), [now](const SoundUO& s) {
        // With waitTime 0.5, an entry made at 10.0 is kept at 10.5 and may go at the first step
        // after that.
        return s.lastTime != 0 && now - s.lastTime > s.waitTime;
    });
    if (expired != table.end())
        table.erase(expired);
}

} // namespace glint
