#pragma once

#include "display/SoundUO.h"
#include "display/Sprite.h"

#include <memory>
#include <vector>

namespace glint {

class AudioOutput;

// What both sound players share: mute, pause and resume of the object's audio output, and the table of
// clip numbers that may not sound again yet.
class SoundBase : public Sprite {
public:
    static const MethodTable& methods();

    // In the order the clips were entered.
    std::unique_ptr<std::vector<SoundUO>> WaitHash;

    void start() override;
    void Mute();
    void UnMute();
    void Pause();
    void Resume();
    bool CheckSoundById(int SoundId, float WaitTime);
    void updateTime();

protected:
    AudioOutput* output() const;
};

} // namespace glint
