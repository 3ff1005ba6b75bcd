#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glint {

// A sound the scene refers to by name: mono 16-bit PCM. `version` is stamped by Runtime::addClip, new
// every time, so a back end that keeps a converted copy sees new samples under a name (a tune made later)
// without comparing sample addresses, which a later buffer may reuse.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;
    std::uint64_t version = 0;

    float seconds() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0;
    }
};

} // namespace glint
