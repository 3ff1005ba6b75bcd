#pragma once

#include "display/SoundBase.h"

namespace glint {

struct AudioClip;

// Plays the game's ten short clips by number, on top of whatever already sounds.
class SoundManage : public SoundBase {
public:
    const AudioClip* HighScoreClip = nullptr;
    const AudioClip* BubbleClip = nullptr;
    const AudioClip* AddScoreClip = nullptr;
    const AudioClip* CrushClip = nullptr;
    const AudioClip* BombClip = nullptr;
    const AudioClip* rowBombClip = nullptr;
    const AudioClip* BounsClip = nullptr;
    const AudioClip* AddRowClip = nullptr;
    const AudioClip* ErrorClip = nullptr;
    const AudioClip* GameOverClip = nullptr;

    // Clip numbers 1..10; `wait` > 0 skips a clip that sounded less than `wait` seconds ago.
    void PlaySound(int SoundId, float v, float wait);

private:
    void Play(const AudioClip* SoundClip, float v, float wait, int SoundId);
};

} // namespace glint
