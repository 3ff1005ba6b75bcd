#include "runtime/sdl/MixerAudio.h"

#include "runtime/AudioClip.h"
#include "runtime/Log.h"
#include "runtime/SilentAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace glint;

namespace {

// A square wave at `amplitude`, long enough to fill several mixer buffers.
AudioClip square(float seconds, std::int16_t amplitude) {
    AudioClip clip{"square", 22050, {}};
    const int n = static_cast<int>(seconds * 22050);
    for (int i = 0; i < n; ++i)
        clip.samples.push_back((i / 25) % 2 ? amplitude : static_cast<std::int16_t>(-amplitude));
    return clip;
}

// SDL's disk driver writes what the mixer plays into a file, a buffer each millisecond: proof that a
// clip really reaches the output.
struct DiskAudio : ::testing::Test {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("glint-audio-" + std::to_string(::getpid()) + ".raw");
    Log log;

    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "1", 1);
        log.setSink(nullptr);
        log.startCapture();
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        std::filesystem::remove(file);
    }

    // Waits for the audio thread to have written `bytes` (it runs on its own; this only yields).
    void written(std::uintmax_t bytes) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::error_code ec;
        while (std::filesystem::file_size(file, ec) < bytes && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }
    // The loudest sample the device wrote, as a share of full scale. Closes the device first: the driver
    // writes for as long as it is open, faster than a slow (sanitised) build reads.
    float peak(std::unique_ptr<AudioDevice>& device) {
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        device.reset();
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes(std::min<std::uintmax_t>(std::filesystem::file_size(file), 1u << 22));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        float loudest = 0;
        if (format == AUDIO_F32SYS)
            for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                float f;
                std::memcpy(&f, &bytes[i], 4);
                loudest = std::max(loudest, std::abs(f));
            }
        else if (format == AUDIO_S16SYS)
            for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) {
                std::int16_t s;
                std::memcpy(&s, &bytes[i], 2);
                loudest = std::max(loudest, std::abs(s / 32768.0f));
            }
        else
            ADD_FAILURE() << "unexpected device format " << format;
        return loudest;
    }
};

TEST_F(DiskAudio, AClipIsHeardAtItsVolumeAndEnds) {
    const AudioClip loud = square(0.1f, 16000);
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
    auto* mixer = dynamic_cast<MixerAudio*>(device.get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->driver(), "disk");
    EXPECT_TRUE(log.captured().empty()) << "a working device says nothing";

    const AudioDevice::Voice voice = device->play(loud, 0.5f, false);
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(device->playing(voice));
    // A second and a half of output: the device may have written its first buffer (half a second here) of
    // silence before the clip was played, so wait for the clip's buffer and the silence after it.
    written(static_cast<std::uintmax_t>(mixer->sampleRate()) * 4 * 3 / 2);
    EXPECT_FALSE(device->playing(voice)) << "a one-shot ends with its clip";
    const float heard = peak(device);
    // 16000 / 32768 at volume 0.5 is 0.24; the square rings above that once it is resampled for the disk
    // driver's low rate. At volume 1 it would be twice as loud.
    EXPECT_GT(heard, 0.2f);
    EXPECT_LT(heard, 0.35f) << "16000 / 32768 at volume 0.5";
}

TEST_F(DiskAudio, ASilencedLoopPlaysOnWithoutSound) {
    const AudioClip loud = square(0.05f, 16000);
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
    const AudioDevice::Voice loop = device->play(loud, 0, true);
    ASSERT_NE(loop, 0u);
    written(44100);
    EXPECT_TRUE(device->playing(loop)) << "a loop outlasts its clip";
    device->stop(loop);
    EXPECT_FALSE(device->playing(loop));
    EXPECT_EQ(peak(device), 0.0f);
}

TEST_F(DiskAudio, ManyVoicesAtOnceGetChannels) {
    const AudioClip clip = square(0.5f, 1000);
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
    std::vector<AudioDevice::Voice> voices;
    for (int i = 0; i < 40; ++i)
        voices.push_back(device->play(clip, 0.1f, true));
    for (AudioDevice::Voice v : voices)
        EXPECT_TRUE(device->playing(v));
    std::sort(voices.begin(), voices.end());
    EXPECT_EQ(std::unique(voices.begin(), voices.end()), voices.end()) << "every voice its own";
    device->stop(voices[3]);
    EXPECT_FALSE(device->playing(voices[3]));
    EXPECT_TRUE(device->playing(voices[4]));
}

TEST_F(DiskAudio, AClipGivenNewSamplesInPlacePlaysThem) {
    // New samples in the same buffer, as a producer that reuses its memory would leave them: only the
    // version tells.
    AudioClip clip = square(0.1f, 1000);
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
    device->stop(device->play(clip, 1, false));
    const AudioClip loud = square(0.1f, 16000);
    std::copy(loud.samples.begin(), loud.samples.end(), clip.samples.begin());
    ++clip.version;
    ASSERT_NE(device->play(clip, 1, false), 0u);
    written(static_cast<std::uintmax_t>(44100) * 4 / 2);
    EXPECT_GT(peak(device), 0.4f) << "16000 / 32768, not the old 1000";
}

TEST_F(DiskAudio, AConvertedClipHoldsOnlyItsOwnSamples) {
    // Two seconds at 22050 Hz mono: on the device's two channels and its own rate, a known number of bytes.
    const AudioClip clip = square(2.0f, 1000);
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
    auto* mixer = dynamic_cast<MixerAudio*>(device.get());
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(device->play(clip, 0, false), 0u);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const double bytes = 2.0 * rate * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    EXPECT_GT(static_cast<double>(mixer->bytesHeld()), bytes * 0.95);
    EXPECT_LT(static_cast<double>(mixer->bytesHeld()), bytes * 1.05) << "no room left over from converting";
}

// The frames the mixer fills at a time: the audio thread wakes once for each.
int bufferFrames() {
    static std::atomic<int> bytes;
    bytes = 0;
    Mix_SetPostMix([](void*, Uint8*, int len) { bytes = len; }, nullptr);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bytes == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    Mix_SetPostMix(nullptr, nullptr);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return bytes / std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
}

TEST_F(DiskAudio, DriversNobodyListensToOpenAtALowRateAndWakeAtMostTwiceASecond) {
    struct Case {
        const char* asked;
        const char* opened;
    };
    const Case cases[] = {{"dummy", "dummy"}, {"disk", "disk"}, {"no-such-driver", "dummy"}};
    const AudioClip clip = square(0.1f, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ::setenv("SDL_AUDIODRIVER", c.asked, 1);
        std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
        auto* mixer = dynamic_cast<MixerAudio*>(device.get());
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->driver(), c.opened);
        EXPECT_LE(mixer->sampleRate(), 11025);
        const int frames = bufferFrames();
        EXPECT_GE(frames, mixer->sampleRate() / 2) << "at most two wakes a second";
        EXPECT_NE(device->play(clip, 1, false), 0u) << "and the clips still play, converted";
    }
}

// Each case in a process of its own, which ends with the device as closeAtExit left it: exit code 1 when it
// is still open.
TEST(AudioAtExit, OnlyADeviceNobodyHearsIsLeftOpenForTheProcessToEnd) {
    // A fresh process, not a fork of this one with its audio threads.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* driver;
        int openAtExit;
    };
    const Case cases[] = {{"dummy", 1}, {"disk", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("glint-audio-exit-" + std::to_string(::getpid()) + ".raw");
        EXPECT_EXIT(
            {
                ::setenv("SDL_AUDIODRIVER", c.driver, 1);
                ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
                Log log;
                log.setSink(nullptr);
                std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
                const AudioClip clip = square(0.1f, 1000);
                device->play(clip, 1, true);
                MixerAudio::closeAtExit(std::move(device));
                int rate = 0;
                Uint16 format = 0;
                int channels = 0;
                std::exit(Mix_QuerySpec(&rate, &format, &channels) ? 1 : 0);
            },
            ::testing::ExitedWithCode(c.openAtExit), "");
        std::filesystem::remove(file);
    }
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(AudioFallback, NoDeviceFallsBackToTheDummyDriverWithOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log log;
    log.setSink(nullptr);
    log.startCapture();
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log);
    ::unsetenv("SDL_AUDIODRIVER");
    auto* mixer = dynamic_cast<MixerAudio*>(device.get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->driver(), "dummy");
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_NE(log.captured()[0].text.find("dummy"), std::string::npos) << log.captured()[0].text;
    AudioClip clip = square(0.1f, 1000);
    EXPECT_NE(device->play(clip, 1, false), 0u);
}

TEST(AudioFallback, WhenTheFallbackFailsTooTheGameRunsSilent) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log log;
    log.setSink(nullptr);
    log.startCapture();
    std::unique_ptr<AudioDevice> device = MixerAudio::open(log, "no-such-fallback");
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(dynamic_cast<SilentAudio*>(device.get()), nullptr);
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_NE(log.captured()[0].text.find("silent"), std::string::npos);
    AudioClip clip = square(0.1f, 1000);
    EXPECT_NE(device->play(clip, 1, false), 0u);
}

} // namespace
