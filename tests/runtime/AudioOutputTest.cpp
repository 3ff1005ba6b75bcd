/*
 * Checks how an AudioOutput drives its device, with a SilentAudio whose history gains an entry for
 * each sound that is started. The runtime takes ownership of the device, so the raw pointer each
 * test keeps is good only while that runtime lives.
 */
#include "runtime/AudioOutput.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"

#include <gtest/gtest.h>

using namespace glint;

TEST(AudioOutput, OneShotsLayerAndMuteSilencesWithoutStopping) {
    Runtime rt;
    auto* device = new SilentAudio;
    rt.setAudioDevice(std::unique_ptr<AudioDevice>(device));
    const AudioClip& tune = rt.addClip({"tune", 10, std::vector<std::int16_t>(100)}); // 10 s
    const AudioClip& pop = rt.addClip({"pop", 10, std::vector<std::int16_t>(1)});
    auto& out = rt.create("music").add<AudioOutput>();
    out.clip = &tune;
    out.loop = true;
    out.play();
    out.playOneShot(pop, 0.5f);
    ASSERT_EQ(device->history().size(), 2u);
    EXPECT_EQ(device->history()[1].volume, 0.5f);

    out.setMute(true);
    // The pop is one sample at rate 10, so 0.1 s long; after this step only the looping tune can
    // keep the output playing.
    rt.step(3);
    EXPECT_TRUE(out.isPlaying());
    out.setMute(false);
    rt.step(1);
    EXPECT_TRUE(out.isPlaying());
    EXPECT_EQ(device->history().size(), 2u); // unmuting resumes, it does not restart

    out.stop();
    EXPECT_FALSE(out.isPlaying());
    out.play();
    EXPECT_EQ(device->history().size(), 3u); // play after stop starts from the beginning
}

TEST(AudioOutput, MutedOutputPlaysAtZeroVolume) {
    Runtime rt;
    auto* device = new SilentAudio;
    rt.setAudioDevice(std::unique_ptr<AudioDevice>(device));
    const AudioClip& pop = rt.addClip({"pop", 10, std::vector<std::int16_t>(5)});
    auto& out = rt.create("fx").add<AudioOutput>();
    out.setMute(true);
    out.playOneShot(pop, 1);
    // The one-shot still reaches the device, at 0 in place of the requested 1.
    EXPECT_EQ(device->history().back().volume, 0);
}
