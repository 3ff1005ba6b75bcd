#pragma once

#include "display/SoundBase.h"

#include <array>

namespace glint {

struct AudioClip;
class Runtime;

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

    // The clips by number (1..10): the name the scene gives each one, and the field that holds it.
    struct ClipSlot {
        const char* name;
        const AudioClip* SoundManage::*field;
    };
    static const std::array<ClipSlot, 10>& clipSlots();

    // Clip numbers 1..10; `wait` > 0 skips a clip that sounded less than `wait` seconds ago.
    void PlaySound(int SoundId, float v, float wait);
    // Every clip field from the clip of its name in the scene (none where the scene has none).
    void takeClips(const Runtime& rt);

private:
    void Play(const AudioClip* SoundClip, float v, float wait, int SoundId);
};

} // namespace glint
