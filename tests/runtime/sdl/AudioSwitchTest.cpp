/*
 * Checks that playback carries over when AudioSwitch changes the output behind it, and that voices
 * handed out before the switch stay usable after it. Both outputs are SilentAudio, whose history
 * shows which clips were started on which device.
 */
#include "runtime/sdl/AudioSwitch.h"

#include "runtime/AudioClip.h"
#include "runtime/SilentAudio.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

// The window's start-up: silent output first, the sound device once the first frame is shown.
struct Switching : ::testing::Test {
    AudioClip tune{"Tune", 1000, std::vector<std::int16_t>(20000)}; // 20 s
    // 500 samples at 1000 a second last 0.5 s, so a single update(1) ends it.
    AudioClip pop{"BubbleClip", 1000, std::vector<std::int16_t>(500)};
    // Owned by the switch from the next line on; this pointer is only for looking.
    SilentAudio* first = new SilentAudio;
    AudioSwitch audio{std::unique_ptr<AudioDevice>(first)};
    std::unique_ptr<SilentAudio> next = std::make_unique<SilentAudio>();
    SilentAudio* second = next.get();
};

TEST_F(Switching, ALoopGoesOnOnTheNewOutputUnderItsOldVoice) {
    const AudioDevice::Voice loop = audio.play(tune, 1, true);
    audio.setVolume(loop, 0); // muted before the switch
    audio.play(pop, 1, false);
    // The returned owner is a temporary, so the old output is gone after this check and `first`
    // must not be used again.
    EXPECT_EQ(audio.switchTo(std::move(next)).get(), first) << "the old output is handed back";

    ASSERT_EQ(second->history().size(), 1u) << "the one-shot is let go, the loop starts again";
    EXPECT_EQ(second->history()[0].clip, "Tune");
    EXPECT_TRUE(second->history()[0].loop);
    EXPECT_EQ(second->history()[0].volume, 0) << "and stays muted";
    EXPECT_TRUE(audio.playing(loop));
    audio.setVolume(loop, 0.5f);
    audio.stop(loop);
    EXPECT_FALSE(audio.playing(loop));
    EXPECT_EQ(&audio.output(), second);
}

TEST_F(Switching, WhatHasEndedOrStoppedStaysSilent) {
    const AudioDevice::Voice stopped = audio.play(tune, 1, true);
    audio.stop(stopped);
    const AudioDevice::Voice ended = audio.play(pop, 1, false);
    audio.update(1); // the half-second clip is over
    EXPECT_FALSE(audio.playing(ended));
    EXPECT_EQ(audio.switchTo(nullptr), nullptr); // no device to switch to: the old one stays
    EXPECT_EQ(&audio.output(), first);
    audio.switchTo(std::move(next));
    EXPECT_TRUE(second->history().empty());
    EXPECT_NE(audio.play(pop, 1, false), stopped) << "voice ids are not handed out twice";
}

} // namespace
