#include "scene/ClipSynth.h"

#include "scene/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace glint {
namespace {

using Pcm = std::vector<std::int16_t>;

constexpr std::array<int, 2> kRates{44100, 22050};

struct ClipCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

// Intended lengths, with some slack: a clip far off these is a broken generator, not a matter of taste.
const std::vector<ClipCase> kClips{
    {"HighScoreClip", 0.8, 1.0}, {"BubbleClip", 0.06, 0.1},  {"AddScoreClip", 0.04, 0.08},
    {"CrushClip", 0.3, 0.4},     {"BombClip", 0.6, 0.8},     {"rowBombClip", 0.45, 0.55},
    {"BounsClip", 0.45, 0.55},   {"AddRowClip", 0.15, 0.25}, {"ErrorClip", 0.15, 0.25},
    {"GameOverClip", 1.1, 1.3},  {"Tune", 16.0, 24.0},
};

bool isTune(const std::string& name) {
    return name == "Tune";
}

// The tune takes a while to render, so each clip is made once per rate and shared by the tests.
const Pcm& rendered(const std::string& name, int rate) {
    static std::map<std::pair<std::string, int>, Pcm> cache;
    auto key = std::make_pair(name, rate);
    auto it = cache.find(key);
    if (it == cache.end()) {
        it = cache.emplace(key, ClipSynth::synthesise(name, rate)).first;
    }
    return it->second;
}

double peakDbfs(const Pcm& pcm) {
    int peak = 0;
    for (std::int16_t s : pcm) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return 20.0 * std::log10(peak / 32768.0);
}

int maxAbsIn(const Pcm& pcm, std::size_t from, std::size_t to) {
    int m = 0;
    for (std::size_t i = from; i < to; ++i) {
        m = std::max(m, std::abs(static_cast<int>(pcm[i])));
    }
    return m;
}

double zeroCrossingsPerSecond(const Pcm& pcm, int rate) {
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < pcm.size(); ++i) {
        if ((pcm[i] >= 0) != (pcm[i - 1] >= 0)) {
            ++crossings;
        }
    }
    return static_cast<double>(crossings) * rate / static_cast<double>(pcm.size());
}

TEST(ClipSynthTest, KnowsExactlyTheGameClipNames) {
    std::vector<std::string> expected;
    for (const ClipCase& c : kClips) {
        expected.emplace_back(c.name);
    }
    EXPECT_EQ(ClipSynth::clipNames(), expected);
}

TEST(ClipSynthTest, EveryClipHasAPlausibleLengthAtEitherRate) {
    for (const ClipCase& c : kClips) {
        for (int rate : kRates) {
            SCOPED_TRACE(std::string(c.name) + " @ " + std::to_string(rate));
            const double seconds = static_cast<double>(rendered(c.name, rate).size()) / rate;
            EXPECT_GE(seconds, c.minSeconds);
            EXPECT_LE(seconds, c.maxSeconds);
        }
        // The same sound at half the rate has half the samples, give or take rounding.
        const auto full = static_cast<double>(rendered(c.name, 44100).size());
        const auto half = static_cast<double>(rendered(c.name, 22050).size());
        EXPECT_NEAR(half * 2, full, 2.0) << c.name;
    }
}

TEST(ClipSynthTest, RendersTheSameSamplesEveryTime) {
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipSynth::synthesise(c.name, 22050), rendered(c.name, 22050));
    }
}

TEST(ClipSynthTest, EffectsPeakNearMinus3AndTheTuneNearMinus12WithoutClipping) {
    for (const ClipCase& c : kClips) {
        for (int rate : kRates) {
            SCOPED_TRACE(std::string(c.name) + " @ " + std::to_string(rate));
            const Pcm& pcm = rendered(c.name, rate);
            const double target = isTune(c.name) ? -12.0 : -3.0;
            EXPECT_NEAR(peakDbfs(pcm), target, 0.5);
            const auto [lo, hi] = std::minmax_element(pcm.begin(), pcm.end());
            EXPECT_GT(*lo, -32768);
            EXPECT_LT(*hi, 32767);
        }
    }
}

TEST(ClipSynthTest, EffectsFadeInFromAndOutToSilence) {
    for (const ClipCase& c : kClips) {
        if (isTune(c.name)) {
            continue;
        }
        for (int rate : kRates) {
            SCOPED_TRACE(std::string(c.name) + " @ " + std::to_string(rate));
            const Pcm& pcm = rendered(c.name, rate);
            EXPECT_LE(std::abs(pcm.front()), 16);
            EXPECT_LE(std::abs(pcm.back()), 16);
            // No step at either end: within half a millisecond the level stays well under full scale.
            const auto edge = static_cast<std::size_t>(rate / 2000);
            EXPECT_LT(maxAbsIn(pcm, 0, edge), 3277);
            EXPECT_LT(maxAbsIn(pcm, pcm.size() - edge, pcm.size()), 3277);
        }
    }
}

TEST(ClipSynthTest, TuneLoopsWithoutASeam) {
    for (int rate : kRates) {
        SCOPED_TRACE(rate);
        const Pcm& pcm = rendered("Tune", rate);
        const std::size_t n = pcm.size();
        // A cut tail or a jump at the joint shows as a kink: a second difference far above the music's own.
        // Played as a loop the samples are circular, so the joint is looked at from both sides.
        std::vector<int> kink(n);
        for (std::size_t i = 0; i < n; ++i) {
            kink[i] = std::abs(pcm[(i + 1) % n] - 2 * pcm[i] + pcm[(i + n - 1) % n]);
        }
        const auto window = static_cast<std::size_t>(rate / 50);
        int atJoint = 0;
        for (std::size_t d = 0; d < 2 * window; ++d) {
            atJoint = std::max(atJoint, kink[(n - window + d) % n]);
        }
        std::vector<int> sorted = kink;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n * 999 / 1000),
                         sorted.end());
        EXPECT_LE(atJoint, sorted[n * 999 / 1000]);
        // Its first play starts from near silence too.
        EXPECT_LT(std::abs(pcm.front()), 328);
        // And it is music all the way round, not a clip padded with silence at the joint.
        const auto quarterSecond = static_cast<std::size_t>(rate / 4);
        EXPECT_GT(maxAbsIn(pcm, 0, quarterSecond), 328);
        EXPECT_GT(maxAbsIn(pcm, n - quarterSecond, n), 328);
    }
}

TEST(ClipSynthTest, PitchDoesNotDependOnTheSampleRate) {
    // Tonal clips only: zero crossings of filtered noise shift with the bandwidth, as they should.
    for (const char* name :
         {"HighScoreClip", "BubbleClip", "BounsClip", "ErrorClip", "GameOverClip", "Tune"}) {
        SCOPED_TRACE(name);
        const double full = zeroCrossingsPerSecond(rendered(name, 44100), 44100);
        const double half = zeroCrossingsPerSecond(rendered(name, 22050), 22050);
        EXPECT_NEAR(half / full, 1.0, 0.05);
    }
}

TEST(ClipSynthTest, EveryNameHasItsOwnSound) {
    for (std::size_t a = 0; a < kClips.size(); ++a) {
        for (std::size_t b = a + 1; b < kClips.size(); ++b) {
            EXPECT_NE(rendered(kClips[a].name, 22050), rendered(kClips[b].name, 22050))
                << kClips[a].name << " vs " << kClips[b].name;
        }
    }
}

TEST(ClipSynthTest, UnknownNamesAndBadRatesGiveNothing) {
    for (const char* name : {"", "Unknown", "bubbleclip", "BonusClip", "RowBombClip", "Tune ", "tune"}) {
        EXPECT_TRUE(ClipSynth::synthesise(name, 44100).empty()) << '"' << name << '"';
    }
    EXPECT_TRUE(ClipSynth::synthesise("BubbleClip", 0).empty());
    EXPECT_TRUE(ClipSynth::synthesise("BubbleClip", -44100).empty());
}

// A folder of its own for one test.
struct ClipFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("glint-clips-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ClipFolder() { std::filesystem::create_directories(path); }
    ClipFolder(const ClipFolder&) = delete;
    ClipFolder& operator=(const ClipFolder&) = delete;
    ~ClipFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string dir() const { return path.string(); }
};

// The samples of a WAV file as save() writes it: a 44-byte header, then 16-bit little-endian samples.
Pcm samplesIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Pcm pcm;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        pcm.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return pcm;
}

TEST(ClipSynthTest, ASavedClipLoadsBackAsItWasMade) {
    const ClipFolder folder;
    ASSERT_TRUE(ClipSynth::save("CrushClip", 22050, folder.dir()));
    EXPECT_TRUE(std::filesystem::exists(folder.path / "CrushClip.wav"));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "CrushClip.wav.part"));
    EXPECT_EQ(ClipSynth::load("CrushClip", 22050, folder.dir()), rendered("CrushClip", 22050));
    EXPECT_EQ(samplesIn(folder.path / "CrushClip.wav"), rendered("CrushClip", 22050));
    // What is loaded is the file's: silenced there, it loads silent.
    const Pcm silence(rendered("CrushClip", 22050).size(), 0);
    {
        std::fstream file(folder.path / "CrushClip.wav", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(44);
        file.write(std::string(silence.size() * 2, '\0').data(),
                   static_cast<std::streamsize>(silence.size() * 2));
    }
    EXPECT_EQ(ClipSynth::load("CrushClip", 22050, folder.dir()), silence);
    EXPECT_FALSE(ClipSynth::save("Unknown", 22050, folder.dir()));
    EXPECT_FALSE(ClipSynth::save("CrushClip", 22050, (folder.path / "missing").string()));
}

TEST(ClipSynthTest, AFileThatDoesNotHoldTheClipIsSynthesisedInstead) {
    const ClipFolder folder;
    ASSERT_TRUE(ClipSynth::save("BubbleClip", 44100, folder.dir()));
    // Made at another rate.
    EXPECT_EQ(ClipSynth::load("BubbleClip", 22050, folder.dir()), rendered("BubbleClip", 22050));
    // Cut short, or not a WAV file at all.
    const std::filesystem::path file = folder.path / "BubbleClip.wav";
    for (const std::uintmax_t size : {std::uintmax_t{40}, std::uintmax_t{8}}) {
        std::filesystem::resize_file(file, size);
        EXPECT_EQ(ClipSynth::load("BubbleClip", 44100, folder.dir()), rendered("BubbleClip", 44100)) << size;
    }
    std::ofstream(file, std::ios::trunc) << "RIFF....WAVEfmt nonsense";
    EXPECT_EQ(ClipSynth::load("BubbleClip", 44100, folder.dir()), rendered("BubbleClip", 44100));
    // No folder, or nothing in it.
    EXPECT_EQ(ClipSynth::load("ErrorClip", 22050, ""), rendered("ErrorClip", 22050));
    EXPECT_EQ(ClipSynth::load("ErrorClip", 22050, folder.dir()), rendered("ErrorClip", 22050));
}

TEST(ClipSynthTest, TheBuildWroteEveryClipAsTheSynthesiserMakesIt) {
    const std::filesystem::path built = GLINT_BINARY_DIR "/src/sounds";
    for (const std::string& name : ClipSynth::clipNames()) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = built / (name + ".wav");
        ASSERT_TRUE(std::filesystem::exists(file)) << file << " is not built (target glint_sounds)";
        EXPECT_EQ(samplesIn(file), rendered(name, GameScene::SAMPLE_RATE));
    }
}

} // namespace
} // namespace glint