/*
 * Turns a clip number into a clip and plays it as a one-shot on the inherited audio output. The
 * slot table ties each number to a scene clip name and a field, so loading and playing share one
 * order. takeClips has to run before a number can give any sound, since the fields start out null.
 */
#include "display/SoundManage.h"

#include "runtime/AudioOutput.h"
#include "runtime/Runtime.h"

namespace glint {

const std::array<SoundManage::ClipSlot, 10>& SoundManage::clipSlots() {
    static const std::array<ClipSlot, 10> slots = {{
        {"HighScoreClip", &SoundManage::HighScoreClip},
        {"BubbleClip", &SoundManage::BubbleClip},
        {"AddScoreClip", &SoundManage::AddScoreClip},
        {"CrushClip", &SoundManage::CrushClip},
        {"BombClip", &SoundManage::BombClip},
        {"rowBombClip", &SoundManage::rowBombClip},
        {"BounsClip", &SoundManage::BounsClip},
        {"AddRowClip", &SoundManage::AddRowClip},
        {"ErrorClip", &SoundManage::ErrorClip},
        {"GameOverClip", &SoundManage::GameOverClip},
    }};
    return slots;
}

void SoundManage::PlaySound(int SoundId, float v, float wait) {
    // Numbers start at 1 and array indexes at 0: number 3 reads slot 2, AddScoreClip.
    if (SoundId < 1 || SoundId > static_cast<int>(clipSlots().size()))
        return;
    Play(this->*clipSlots()[static_cast<std::size_t>(SoundId - 1)].field, v, wait, SoundId);
}

void SoundManage::takeClips(const Runtime& rt) {
    for (const ClipSlot& slot : clipSlots())
        this->*slot.field = rt.clip(slot.name);
}

void SoundManage::Play(const AudioClip* SoundClip, float v, float wait, int SoundId) {
    // A wait of zero or less bypasses the table both ways: the clip is neither held back nor
    // entered.
    if (wait > 0 && !CheckSoundById(SoundId, wait))
        return;
    AudioOutput* out = output();
    if (SoundClip && out)
        out->playOneShot(*SoundClip, v);
}

} // namespace glint
