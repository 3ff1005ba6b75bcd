/*
 * Turns a seed into a repeatable stream: reseed() fills the state, next() advances it, and both
 * range functions scale one draw.
 */
#include "runtime/Random.h"

namespace glint {

namespace {
// k must be 1 to 31; 0 would shift right by 32, which is undefined.
std::uint32_t rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the whole state.
    for (auto& word : s_) {
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = static_cast<std::uint32_t>(z ^ (z >> 31));
    }
}

std::uint32_t Random::next() {
    const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Random::range(int min, int max) {
    // An empty range takes no draw, so the sequence does not advance.
    if (max <= min)
        return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // The high half of the product is the offset: for range(0, 10), a draw of 0x80000000 gives 5.
    return static_cast<int>(min + static_cast<std::int64_t>((next() * span) >> 32));
}

float Random::rangeFloat(float min, float max) {
    // A float holds 24 bits exactly; dividing by the largest such value lets unit reach 1.
    const float unit = static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * unit;
}

} // namespace glint
