#pragma once

#include <cstdint>

namespace glint {

// Seeded pseudo-random numbers (xoshiro128**), the same sequence for the same seed on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    // Uniform integer in [min, max); min when the range is empty.
    int range(int min, int max);
    // Uniform float in [min, max], both ends included.
    float rangeFloat(float min, float max);
    std::uint32_t next();

private:
    std::uint32_t s_[4]{};
};

} // namespace glint
