#include "scene/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <optional>
#include <utility>

namespace glint {

namespace {

using Buffer = std::vector<double>;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kEffectPeak = 0.70795; // -3 dBFS
constexpr double kTunePeak = 0.25119;   // -12 dBFS: the tune sits under the effects

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

Buffer makeBuffer(double seconds, int rate) {
    return Buffer(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0);
}

// xorshift32: tiny, and the same sequence everywhere for a given seed. Values in [-1, 1).
double noise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}

// Filtered white noise keeps the same loudness at any sample rate only if its density per hertz stays the
// same.
double noiseScale(int rate) {
    return std::sqrt(rate / 44100.0);
}

// 0..1 with zero slope at both ends, so attacks, releases and fades never click.
double smoothRamp(double x) {
    if (x <= 0) {
        return 0;
    }
    if (x >= 1) {
        return 1;
    }
    const double s = std::sin(0.5 * std::numbers::pi * x);
    return s * s;
}

// Smooth attack, then an exponential fall.
double burst(double t, double attack, double decay) {
    return smoothRamp(t / attack) * std::exp(-std::max(0.0, t - attack) / decay);
}

double lowpassCoef(double cutoff, int rate) {
    return 1.0 - std::exp(-kTwoPi * cutoff / rate);
}

double lowpass(double x, double& z, double coef) {
    z += coef * (x - z);
    return z;
}

// Trapezoidal state-variable filter: stays stable while the cutoff sweeps, at any sample rate.
struct SvfState {
    double ic1 = 0;
    double ic2 = 0;
};

double bandpass(SvfState& st, double x, double cutoff, double q, int rate) {
    const double g = std::tan(std::numbers::pi * std::min(cutoff, 0.45 * rate) / rate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - st.ic2;
    const double v1 = a1 * st.ic1 + a2 * v3;
    const double v2 = st.ic2 + a2 * st.ic1 + a3 * v3;
    st.ic1 = 2 * v1 - st.ic1;
    st.ic2 = 2 * v2 - st.ic2;
    return v1;
}

struct Partial {
    double ratio = 1;
    double amp = 1;
    double decay = 0; // seconds to fall to 1/e; 0 holds the level
};

// One note. Its partials share one phase, so a glide or vibrato bends them together.
struct Tone {
    double start = 0;    // seconds
    double length = 0.1; // seconds until the release begins
    double release = 0.05;
    double attack = 0.005;
    double freq = 440;
    double endFreq = 0; // glide target; 0 keeps the pitch
    double glide = 0;   // seconds of the exponential glide
    double gain = 1;
    double vibratoRate = 0;
    double vibratoDepth = 0; // fraction of the frequency
    double detune = 0;       // > 0 splits the tone into a sharp and a flat copy, for a chorused pad
    std::vector<Partial> partials{{1, 1, 0}};
};

// One cycle of sine, read with linear interpolation: far cheaper than std::sin for the many partials of a
// long tune, and exact to about 1e-6.
constexpr std::size_t kSineSize = 4096;

const std::array<double, kSineSize + 1>& sineTable() {
    static const std::array<double, kSineSize + 1> table = [] {
        std::array<double, kSineSize + 1> t{};
        for (std::size_t i = 0; i <= kSineSize; ++i) {
            t[i] = std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(kSineSize));
        }
        return t;
    }();
    return table;
}

double sineOfCycles(const std::array<double, kSineSize + 1>& table, double cycles) {
    // Phases only grow from 0, so truncation is the floor, and far cheaper than calling std::floor.
    const double whole = static_cast<double>(static_cast<std::int64_t>(cycles));
    const double pos = (cycles - (cycles < whole ? whole - 1 : whole)) * static_cast<double>(kSineSize);
    const auto i = std::min(static_cast<std::size_t>(pos), kSineSize - 1);
    const double frac = pos - static_cast<double>(i);
    return table[i] + frac * (table[i + 1] - table[i]);
}

// Mixes a tone into buf. With wrap, whatever runs past the end continues at the start, which is how the
// looping tune stays seamless.
void addTone(Buffer& buf, int rate, const Tone& tone, bool wrap = false) {
    const std::size_t size = buf.size();
    if (size == 0) {
        return;
    }
    const auto& table = sineTable();
    const auto first = static_cast<std::size_t>(std::lround(tone.start * rate));
    const auto count = static_cast<std::size_t>(std::lround((tone.length + tone.release) * rate));
    const double dt = 1.0 / rate;
    const double bandTop = 0.4 * rate;
    const double nyquistEdge = 0.45 * rate;
    const std::size_t partials = tone.partials.size();
    std::vector<double> level(partials);
    std::vector<double> fall(partials);
    // A detuned pair instead of the plain tone gives the slow beating of a chorused pad.
    const std::array<double, 2> spread{1.0 + tone.detune, 1.0 - tone.detune};
    const std::size_t copies = tone.detune > 0 ? 2 : 1;
    for (std::size_t c = 0; c < copies; ++c) {
        const double pitch = copies == 2 ? spread[c] : 1.0;
        for (std::size_t k = 0; k < partials; ++k) {
            level[k] = tone.partials[k].amp;
            fall[k] = tone.partials[k].decay > 0 ? std::exp(-dt / tone.partials[k].decay) : 1.0;
        }
        double phase = 0; // cycles of the fundamental; never wrapped, inharmonic partials need the full count
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t idx = first + i;
            if (idx >= size) {
                if (!wrap) {
                    break;
                }
                idx %= size;
            }
            const double t = static_cast<double>(i) * dt;
            double f = tone.freq * pitch;
            if (tone.endFreq > 0 && tone.glide > 0) {
                f *= std::pow(tone.endFreq / tone.freq, std::min(t / tone.glide, 1.0));
            }
            if (tone.vibratoDepth > 0) {
                f *= 1 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t);
            }
            double env = t < tone.attack ? smoothRamp(t / tone.attack) : 1.0;
            if (t > tone.length) {
                env *= 1 - smoothRamp((t - tone.length) / tone.release);
            }
            double s = 0;
            for (std::size_t k = 0; k < partials; ++k) {
                const double ratio = tone.partials[k].ratio;
                const double pf = ratio * f;
                if (pf < bandTop) {
                    s += level[k] * sineOfCycles(table, ratio * phase);
                } else if (pf < nyquistEdge) {
                    // Partials near Nyquist would alias into whines; fade them out rather than cut them,
                    // since a glide can carry one across the limit mid-note.
                    s += level[k] * (nyquistEdge - pf) / (nyquistEdge - bandTop) *
                         sineOfCycles(table, ratio * phase);
                }
                level[k] *= fall[k];
            }
            buf[idx] += tone.gain / static_cast<double>(copies) * env * s;
            phase += f * dt;
        }
    }
}

// Scales to the wanted peak and converts. Effects get short edge fades so their first and last samples are
// silent whatever the voices do.
std::vector<std::int16_t> finish(Buffer& buf, int rate, double peak, bool fadeEdges) {
    const std::size_t n = buf.size();
    if (fadeEdges && n > 1) {
        const auto in = std::min<std::size_t>(n / 2, static_cast<std::size_t>(0.003 * rate) + 1);
        const auto out = std::min<std::size_t>(n / 2, static_cast<std::size_t>(0.010 * rate) + 1);
        for (std::size_t i = 0; i < in; ++i) {
            buf[i] *= smoothRamp(static_cast<double>(i) / static_cast<double>(in));
        }
        for (std::size_t i = 0; i < out; ++i) {
            buf[n - 1 - i] *= smoothRamp(static_cast<double>(i) / static_cast<double>(out));
        }
    }
    double maxAbs = 0;
    for (double v : buf) {
        maxAbs = std::max(maxAbs, std::abs(v));
    }
    const double scale = maxAbs > 0 ? peak * 32767.0 / maxAbs : 0.0;
    std::vector<std::int16_t> pcm(n);
    for (std::size_t i = 0; i < n; ++i) {
        pcm[i] = static_cast<std::int16_t>(std::lround(buf[i] * scale));
    }
    return pcm;
}

// Bright ascending arpeggio into a held major chord with a few high glints.
Buffer highScore(int rate) {
    Buffer buf = makeBuffer(0.9, rate);
    const std::vector<Partial> brass{
        {1, 1, 0.5}, {2, 0.5, 0.3}, {3, 0.3, 0.2}, {4, 0.18, 0.15}, {5, 0.1, 0.1}};
    const std::array<int, 4> run{72, 76, 79, 84};
    for (std::size_t i = 0; i < run.size(); ++i) {
        addTone(buf, rate,
                Tone{.start = 0.075 * static_cast<double>(i),
                     .length = 0.09,
                     .release = 0.12,
                     .freq = midiToHz(run[i]),
                     .gain = 0.35,
                     .partials = brass});
    }
    const std::vector<Partial> held{{1, 1, 0}, {2, 0.4, 0.6}, {3, 0.2, 0.4}, {4, 0.1, 0.3}};
    for (int note : {84, 88, 91}) {
        addTone(buf, rate,
                Tone{.start = 0.3,
                     .length = 0.42,
                     .release = 0.17,
                     .attack = 0.01,
                     .freq = midiToHz(note),
                     .gain = 0.3,
                     .vibratoRate = 5.5,
                     .vibratoDepth = 0.004,
                     .partials = held});
    }
    const std::array<std::pair<double, int>, 3> glints{{{0.34, 96}, {0.42, 100}, {0.5, 103}}};
    for (const auto& [at, note] : glints) {
        addTone(buf, rate,
                Tone{.start = at,
                     .length = 0.05,
                     .release = 0.1,
                     .attack = 0.003,
                     .freq = midiToHz(note),
                     .gain = 0.12,
                     .partials = {{1, 1, 0.12}}});
    }
    return buf;
}

// A quick upward pitch blip, like a bubble popping.
Buffer bubble(int rate) {
    Buffer buf = makeBuffer(0.08, rate);
    addTone(buf, rate,
            Tone{.length = 0.05,
                 .release = 0.028,
                 .attack = 0.004,
                 .freq = 380,
                 .endFreq = 1150,
                 .glide = 0.06,
                 .partials = {{1, 1, 0.04}, {2, 0.12, 0.02}}});
    return buf;
}

// Two tiny high blips, a coin landing.
Buffer addScore(int rate) {
    Buffer buf = makeBuffer(0.06, rate);
    const std::vector<Partial> tick{{1, 1, 0.03}, {2, 0.2, 0.01}};
    addTone(buf, rate,
            Tone{.length = 0.012, .release = 0.01, .attack = 0.002, .freq = 1975.5, .partials = tick});
    addTone(buf, rate,
            Tone{.start = 0.016,
                 .length = 0.01,
                 .release = 0.032,
                 .attack = 0.002,
                 .freq = 2637,
                 .partials = tick});
    return buf;
}

// Glass breaking: a hiss of bright noise, a crackle, a short crunch and scattered inharmonic tinkles.
Buffer crush(int rate) {
    Buffer buf = makeBuffer(0.35, rate);
    std::uint32_t seed = 0x5EED0C01u;
    const double hpCoef = lowpassCoef(2500, rate);
    const double ns = noiseScale(rate);
    double hpZ = 0;
    SvfState crackle;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise(seed) * ns;
        const double high = x - lowpass(x, hpZ, hpCoef);
        const double band = bandpass(crackle, noise(seed) * ns, 5200 - 2400 * t, 3, rate);
        buf[i] += 0.35 * burst(t, 0.002, 0.05) * high + 0.7 * burst(t, 0.003, 0.1) * band;
    }
    addTone(buf, rate,
            Tone{.length = 0.08,
                 .release = 0.03,
                 .attack = 0.002,
                 .freq = 320,
                 .endFreq = 170,
                 .glide = 0.06,
                 .gain = 0.35,
                 .partials = {{1, 1, 0.04}, {2, 0.4, 0.02}, {3, 0.2, 0.015}}});
    std::uint32_t shards = 0x5EED0C02u;
    for (int k = 0; k < 8; ++k) {
        const double u1 = 0.5 * (noise(shards) + 1);
        const double u2 = 0.5 * (noise(shards) + 1);
        const double u3 = 0.5 * (noise(shards) + 1);
        const double decay = 0.04 + 0.08 * u3;
        addTone(buf, rate,
                Tone{.start = 0.004 + 0.17 * u1,
                     .length = std::min(0.12, 3 * decay),
                     .release = 0.04,
                     .attack = 0.0015,
                     .freq = 2400 + 4200 * u2,
                     .gain = 0.3 + 0.3 * u3,
                     .partials = {{1, 1, decay}, {2.32, 0.35, decay * 0.6}, {4.25, 0.15, decay * 0.4}}});
    }
    return buf;
}

// A falling sine thump with low rumble and a short crack, softly saturated for weight.
Buffer bomb(int rate) {
    Buffer buf = makeBuffer(0.7, rate);
    addTone(buf, rate,
            Tone{.length = 0.5,
                 .release = 0.18,
                 .attack = 0.004,
                 .freq = 115,
                 .endFreq = 38,
                 .glide = 0.4,
                 .partials = {{1, 1, 0.38}, {2, 0.35, 0.15}, {3, 0.12, 0.08}}});
    std::uint32_t seed = 0x5EED0B01u;
    const double rumbleCoef = lowpassCoef(260, rate);
    const double crackCoef = lowpassCoef(3500, rate);
    const double ns = noiseScale(rate);
    double r1 = 0;
    double r2 = 0;
    double c1 = 0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise(seed) * ns;
        const double rumble = lowpass(lowpass(x, r1, rumbleCoef), r2, rumbleCoef);
        const double crack = lowpass(x, c1, crackCoef);
        buf[i] += 6.0 * burst(t, 0.006, 0.22) * rumble + 0.6 * burst(t, 0.001, 0.02) * crack;
    }
    const double drive = 1.6;
    for (double& v : buf) {
        v = std::tanh(drive * v) / std::tanh(drive);
    }
    return buf;
}

// Band-passed noise sweeping up while a buzzing zap falls: the row or column being swept away.
Buffer rowBomb(int rate) {
    Buffer buf = makeBuffer(0.5, rate);
    std::uint32_t seed = 0x5EED0A01u;
    const double ns = noiseScale(rate);
    SvfState sweep;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double cutoff = 350 * std::pow(5200.0 / 350.0, std::min(t / 0.42, 1.0));
        const double env = smoothRamp(t / 0.22) * (1 - smoothRamp((t - 0.22) / 0.26));
        buf[i] += 1.1 * env * bandpass(sweep, noise(seed) * ns, cutoff, 4, rate);
    }
    addTone(
        buf, rate,
        Tone{.length = 0.32,
             .release = 0.12,
             .attack = 0.004,
             .freq = 1900,
             .endFreq = 200,
             .glide = 0.36,
             .gain = 0.3,
             .vibratoRate = 28,
             .vibratoDepth = 0.03,
             .partials = {{1, 1, 0.25}, {2, 0.5, 0.25}, {3, 0.33, 0.25}, {4, 0.25, 0.25}, {5, 0.2, 0.25}}});
    return buf;
}

// A rising run of bell tones over a soft shimmering fifth.
Buffer bonus(int rate) {
    Buffer buf = makeBuffer(0.5, rate);
    const std::array<int, 5> run{88, 91, 93, 96, 100};
    for (std::size_t i = 0; i < run.size(); ++i) {
        addTone(buf, rate,
                Tone{.start = 0.045 * static_cast<double>(i),
                     .length = 0.18,
                     .release = 0.12,
                     .attack = 0.003,
                     .freq = midiToHz(run[i]),
                     .gain = 0.3,
                     .partials = {{1, 1, 0.2}, {2.76, 0.3, 0.07}, {5.4, 0.12, 0.035}}});
    }
    for (int note : {84, 91}) {
        addTone(buf, rate,
                Tone{.length = 0.3,
                     .release = 0.15,
                     .attack = 0.06,
                     .freq = midiToHz(note),
                     .gain = 0.08,
                     .vibratoRate = 7,
                     .vibratoDepth = 0.006});
    }
    return buf;
}

// A low muffled thud with a short sliding hiss: the board being pushed up.
Buffer addRow(int rate) {
    Buffer buf = makeBuffer(0.2, rate);
    addTone(buf, rate,
            Tone{.length = 0.13,
                 .release = 0.06,
                 .attack = 0.004,
                 .freq = 100,
                 .endFreq = 55,
                 .glide = 0.12,
                 .partials = {{1, 1, 0.09}, {2, 0.3, 0.04}}});
    std::uint32_t seed = 0x5EED0D01u;
    const double coef = lowpassCoef(700, rate);
    const double ns = noiseScale(rate);
    double z1 = 0;
    double z2 = 0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double slide = lowpass(lowpass(noise(seed) * ns, z1, coef), z2, coef);
        buf[i] += 4.0 * smoothRamp(t / 0.025) * std::exp(-t / 0.06) * slide;
    }
    return buf;
}

// Two slightly clashing hollow tones sagging in pitch, muffled: a dull refusal.
Buffer errorBuzz(int rate) {
    Buffer buf = makeBuffer(0.2, rate);
    const std::vector<Partial> hollow{{1, 1, 0}, {3, 0.33, 0}, {5, 0.2, 0}, {7, 0.14, 0}, {9, 0.11, 0}};
    for (const auto& [from, to] : {std::pair{150.0, 132.0}, std::pair{157.0, 139.0}}) {
        addTone(buf, rate,
                Tone{.length = 0.14,
                     .release = 0.05,
                     .freq = from,
                     .endFreq = to,
                     .glide = 0.18,
                     .gain = 0.5,
                     .partials = hollow});
    }
    const double coef = lowpassCoef(1400, rate);
    double z = 0;
    for (double& v : buf) {
        v = lowpass(v, z, coef);
    }
    return buf;
}

// Four falling notes, the last one sagging with a slow vibrato.
Buffer gameOver(int rate) {
    Buffer buf = makeBuffer(1.2, rate);
    const std::vector<Partial> soft{{1, 1, 0}, {2, 0.18, 0.5}, {3, 0.1, 0.4}, {5, 0.04, 0.3}};
    const std::array<int, 3> fall{67, 63, 60};
    for (std::size_t i = 0; i < fall.size(); ++i) {
        addTone(buf, rate,
                Tone{.start = 0.25 * static_cast<double>(i),
                     .length = 0.2,
                     .release = 0.06,
                     .attack = 0.012,
                     .freq = midiToHz(fall[i]),
                     .gain = 0.5,
                     .partials = soft});
    }
    for (const auto& [octave, gain] : {std::pair{0.0, 0.5}, std::pair{-12.0, 0.15}}) {
        addTone(buf, rate,
                Tone{.start = 0.75,
                     .length = 0.28,
                     .release = 0.16,
                     .attack = 0.012,
                     .freq = midiToHz(59 + octave),
                     .endFreq = midiToHz(58 + octave),
                     .glide = 0.4,
                     .gain = gain,
                     .vibratoRate = 5,
                     .vibratoDepth = 0.01,
                     .partials = soft});
    }
    return buf;
}

struct Chord {
    int root;               // bass note
    std::array<int, 4> pad; // pad voicing
};

struct MelodyNote {
    double beat; // from the start of the loop
    int note;
    double beats;
};

// Eight calm bars at 90 bpm in C: Cmaj7 Am7 Fmaj7 G6 Cmaj7 Em7 Fmaj7 G. Every voice is mixed with wrap, so
// the pad, bell and echo tails of the last bar ring on into the first and the loop has no seam.
Buffer tune(int rate) {
    constexpr double beat = 60.0 / 90.0;
    constexpr double bar = 4 * beat;
    const std::array<Chord, 8> chords{{{48, {60, 64, 67, 71}},
                                       {45, {57, 60, 64, 67}},
                                       {41, {53, 57, 60, 64}},
                                       {43, {55, 59, 62, 64}},
                                       {48, {60, 64, 67, 71}},
                                       {40, {52, 55, 59, 62}},
                                       {41, {53, 57, 60, 64}},
                                       {43, {55, 59, 62, 67}}}};
    Buffer pad = makeBuffer(bar * static_cast<double>(chords.size()), rate);
    Buffer bass(pad.size(), 0.0);
    Buffer bells(pad.size(), 0.0);

    const std::vector<Partial> padVoice{{1, 1, 0}, {2, 0.3, 0}, {3, 0.12, 0}, {4, 0.05, 0}};
    const std::vector<Partial> bassVoice{{1, 1, 1.6}, {2, 0.35, 0.5}, {3, 0.12, 0.3}};
    for (std::size_t b = 0; b < chords.size(); ++b) {
        const double at = bar * static_cast<double>(b);
        for (int note : chords[b].pad) {
            addTone(pad, rate,
                    Tone{.start = at,
                         .length = bar,
                         .release = 1.4,
                         .attack = 0.9,
                         .freq = midiToHz(note),
                         .gain = 0.07,
                         .detune = 0.003,
                         .partials = padVoice},
                    true);
        }
        const std::array<std::array<double, 3>, 3> walk{{{0, 0, 1.9}, {2, 7, 0.9}, {3, 0, 0.9}}};
        for (const auto& [offset, interval, beats] : walk) {
            addTone(bass, rate,
                    Tone{.start = at + offset * beat,
                         .length = beats * beat,
                         .release = 0.08,
                         .attack = 0.015,
                         .freq = midiToHz(chords[b].root + interval),
                         .gain = 0.3,
                         .partials = bassVoice},
                    true);
        }
        // Music-box arpeggio through the second half, an octave above the pad.
        if (b >= 4) {
            const std::array<std::size_t, 8> order{0, 1, 2, 3, 2, 1, 2, 3};
            for (std::size_t e = 0; e < order.size(); ++e) {
                addTone(bells, rate,
                        Tone{.start = at + 0.5 * beat * static_cast<double>(e),
                             .length = 0.1,
                             .release = 0.25,
                             .attack = 0.004,
                             .freq = midiToHz(chords[b].pad[order[e]] + 12),
                             .gain = 0.06,
                             .partials = {{1, 1, 0.3}, {2, 0.2, 0.1}}},
                        true);
            }
        }
    }

    const std::vector<MelodyNote> melody{
        {0, 76, 1.5},  {1.5, 74, 0.5},  {2, 72, 1},  {3, 67, 1},  // Cmaj7
        {4, 69, 1.5},  {5.5, 72, 0.5},  {6, 76, 2},               // Am7
        {8, 77, 1},    {9, 76, 1},      {10, 72, 1}, {11, 69, 1}, // Fmaj7
        {12, 71, 1.5}, {13.5, 74, 0.5}, {14, 79, 2},              // G6
        {16, 76, 1.5}, {17.5, 79, 0.5}, {18, 84, 1}, {19, 83, 1}, // Cmaj7
        {20, 79, 2},   {22, 76, 1},     {23, 74, 1},              // Em7
        {24, 72, 1},   {25, 74, 1},     {26, 76, 1}, {27, 81, 1}, // Fmaj7
        {28, 79, 2},   {30, 74, 1},     {31, 71, 1},              // G
    };
    const std::vector<Partial> bell{{1, 1, 0.9}, {2, 0.28, 0.35}, {3, 0.1, 0.18}, {4.2, 0.04, 0.08}};
    for (const MelodyNote& m : melody) {
        addTone(bells, rate,
                Tone{.start = m.beat * beat,
                     .length = m.beats * beat * 0.9,
                     .release = 0.35,
                     .attack = 0.006,
                     .freq = midiToHz(m.note),
                     .gain = 0.22,
                     .partials = bell},
                true);
    }

    // A few dotted-eighth echoes on the bells, taken round the loop so they wrap like everything else.
    const std::size_t n = pad.size();
    const auto delay = static_cast<std::size_t>(std::lround(0.75 * beat * rate));
    const std::array<double, 3> taps{0.35, 0.15, 0.06};
    Buffer mix(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double v = pad[i] + bass[i] + bells[i];
        for (std::size_t k = 0; k < taps.size(); ++k) {
            const std::size_t back = (delay * (k + 1)) % n;
            v += taps[k] * bells[(i + n - back) % n];
        }
        mix[i] = v;
    }

    // The loop is circular, so it may begin anywhere: start it on the quietest, flattest point within a few
    // milliseconds of the downbeat, so the very first play does not open with a step either.
    const auto reach = static_cast<std::size_t>(0.01 * rate);
    std::size_t best = 0;
    double bestScore = std::abs(mix[0]) + 0.5 * std::abs(mix[1] - mix[n - 1]);
    for (std::size_t d = 1; d <= 2 * reach; ++d) {
        const std::size_t i = (n - reach + d) % n;
        const double score = std::abs(mix[i]) + 0.5 * std::abs(mix[(i + 1) % n] - mix[(i + n - 1) % n]);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    std::rotate(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(best), mix.end());
    return mix;
}

struct ClipEntry {
    const char* name;
    Buffer (*render)(int);
    bool loop;
};

const std::array<ClipEntry, 11> kClips{{
    {"HighScoreClip", highScore, false},
    {"BubbleClip", bubble, false},
    {"AddScoreClip", addScore, false},
    {"CrushClip", crush, false},
    {"BombClip", bomb, false},
    {"rowBombClip", rowBomb, false},
    {"BounsClip", bonus, false},
    {"AddRowClip", addRow, false},
    {"ErrorClip", errorBuzz, false},
    {"GameOverClip", gameOver, false},
    {"Tune", tune, true},
}};

// WAV files: a RIFF header, a "fmt " chunk and a "data" chunk, little-endian throughout.
std::string wavPath(const std::string& folder, std::string_view clipName) {
    return folder + "/" + std::string(clipName) + ".wav";
}

std::uint32_t readLittle(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

void writeLittle(std::string& out, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
        out += static_cast<char>(v >> (8 * i) & 0xFF);
    }
}

// The samples of a mono 16-bit PCM file at sampleRate; nothing for any other file.
std::optional<std::vector<std::int16_t>> readWav(const std::string& path, int sampleRate) {
    // In one read into a buffer of the file's size: the clips come to over a megabyte at every start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff length = in.tellg();
    if (length < 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), length)) {
        return std::nullopt;
    }
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return std::nullopt;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id(bytes.data() + at, 4);
        const std::size_t size = readLittle(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) {
            return std::nullopt;
        }
        if (id == "fmt ") {
            format = size >= 16 && readLittle(bytes, body, 2) == 1 && readLittle(bytes, body + 2, 2) == 1 &&
                     readLittle(bytes, body + 4, 4) == static_cast<std::uint32_t>(sampleRate) &&
                     readLittle(bytes, body + 14, 2) == 16;
            if (!format) {
                return std::nullopt;
            }
        } else if (id == "data" && format && size >= 2) {
            std::vector<std::int16_t> samples(size / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(readLittle(bytes, body + 2 * i, 2));
            }
            return samples;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::vector<std::int16_t> ClipSynth::synthesise(std::string_view clipName, int sampleRate) {
    if (sampleRate < 1) {
        return {};
    }
    for (const ClipEntry& clip : kClips) {
        if (clipName == clip.name) {
            Buffer buf = clip.render(sampleRate);
            return finish(buf, sampleRate, clip.loop ? kTunePeak : kEffectPeak, !clip.loop);
        }
    }
    return {};
}

const std::vector<std::string>& ClipSynth::clipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ClipEntry& clip : kClips) {
            list.emplace_back(clip.name);
        }
        return list;
    }();
    return names;
}

std::vector<std::int16_t> ClipSynth::load(std::string_view clipName, int sampleRate,
                                          const std::string& folder) {
    if (!folder.empty()) {
        if (std::optional<std::vector<std::int16_t>> samples =
                readWav(wavPath(folder, clipName), sampleRate)) {
            return std::move(*samples);
        }
    }
    return synthesise(clipName, sampleRate);
}

bool ClipSynth::save(std::string_view clipName, int sampleRate, const std::string& folder) {
    const std::vector<std::int16_t> samples = synthesise(clipName, sampleRate);
    if (samples.empty()) {
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    writeLittle(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    writeLittle(out, 16, 4);
    writeLittle(out, 1, 2); // PCM
    writeLittle(out, 1, 2); // mono
    writeLittle(out, static_cast<std::uint32_t>(sampleRate), 4);
    writeLittle(out, static_cast<std::uint32_t>(sampleRate) * 2, 4); // bytes per second
    writeLittle(out, 2, 2);                                          // bytes per frame
    writeLittle(out, 16, 2);                                         // bits per sample
    out += "data";
    writeLittle(out, dataBytes, 4);
    for (const std::int16_t s : samples) {
        writeLittle(out, static_cast<std::uint16_t>(s), 2);
    }
    // Written aside and renamed, so that an interrupted build leaves no half file to be loaded.
    const std::string path = wavPath(folder, clipName);
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!file.flush()) {
            std::remove(part.c_str());
            return false;
        }
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

} // namespace glint
