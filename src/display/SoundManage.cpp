#include "display/SoundManage.h"

#include "runtime/AudioOutput.h"

namespace glint {

void SoundManage::PlaySound(int SoundId, float v, float wait) {
    const AudioClip* const clips[] = {HighScoreClip, BubbleClip, AddScoreClip, CrushClip, BombClip,
                                      rowBombClip,   BounsClip,  AddRowClip,   ErrorClip, GameOverClip};
    if (SoundId < 1 || SoundId > 10)
        return;
    Play(clips[SoundId - 1], v, wait, SoundId);
}

void SoundManage::Play(const AudioClip* SoundClip, float v, float wait, int SoundId) {
    if (wait > 0 && !CheckSoundById(SoundId, wait))
        return;
    AudioOutput* out = output();
    if (SoundClip && out)
        out->playOneShot(*SoundClip, v);
}

} // namespace glint
