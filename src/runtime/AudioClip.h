#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glint {

// A sound the scene refers to by name: mono 16-bit PCM.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;

    float seconds() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0;
    }
};

} // namespace glint
