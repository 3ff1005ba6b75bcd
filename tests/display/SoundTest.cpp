/*
 * Plays clips through a SoundManage and a MusicManage on a headless Runtime and judges them by
 * what a SilentAudio device records. A PlaySound call with a positive third argument enters a
 * guard in WaitHash that blocks the same number until it expires. Expiry runs from rt.step, so
 * within one frame a guard stays unless Pause clears it.
 */
#include "display/DisplayStatics.h"
#include "display/MusicManage.h"
#include "display/SoundManage.h"
#include "runtime/AudioOutput.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

struct SoundFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    // SetUp hands this object to rt, which owns it from then on; the raw pointer only reads the
    // history while rt lives.
    SilentAudio* device = new SilentAudio;
    SoundManage* sound = nullptr;
    MusicManage* music = nullptr;

    void SetUp() override {
        rt.setAudioDevice(std::unique_ptr<AudioDevice>(device));
        const AudioClip& tick = rt.addClip({"AddScoreClip", 1000, std::vector<std::int16_t>(50)});
        const AudioClip& pop = rt.addClip({"BubbleClip", 1000, std::vector<std::int16_t>(50)});
        const AudioClip& tune = rt.addClip({"Tune", 1000, std::vector<std::int16_t>(20000)});
        SceneObject& fx = rt.create("SoundManage");
        fx.add<AudioOutput>();
        sound = &fx.add<SoundManage>();
        sound->AddScoreClip = &tick;
        sound->BubbleClip = &pop;
        SceneObject& m = rt.create("MusicManage");
        auto& out = m.add<AudioOutput>();
        out.clip = &tune;
        out.loop = true;
        music = &m.add<MusicManage>();
        rt.step(0.01f);
    }
    int played(const std::string& clip) const {
        int n = 0;
        for (const auto& p : device->history())
            n += p.clip == clip;
        return n;
    }
};

} // namespace

TEST_F(SoundFixture, GuardedCountingStepsSoundAboutFiveTimesASecondFirstAtOnce) {
    for (int i = 0; i < 100; ++i) { // one second of counting steps every 0.01 s
        sound->PlaySound(3, 1, 0.2f);
        if (i == 0) {
            EXPECT_EQ(played("AddScoreClip"), 1);
        }
        rt.step(0.01f);
    }
    // A 0.2 s guard lets five plays into one second, at about 0, 0.2, 0.4, 0.6 and 0.8 s. Four are
    // accepted too, because an expiry has to wait for a frame.
    EXPECT_GE(played("AddScoreClip"), 4);
    EXPECT_LE(played("AddScoreClip"), 5);
}

// A third argument of 0 neither obeys a guard nor enters one, so all three calls sound and the
// table keeps just the first call's entry.
TEST_F(SoundFixture, UnguardedPlaysAlwaysSoundEvenDuringAGuard) {
    sound->PlaySound(3, 1, 0.2f);
    sound->PlaySound(3, 1, 0);
    sound->PlaySound(3, 0.3f, 0);
    EXPECT_EQ(played("AddScoreClip"), 3);
    EXPECT_EQ(device->history().back().volume, 0.3f);
    EXPECT_EQ(sound->WaitHash->size(), 1u);
}

TEST_F(SoundFixture, NumbersOutsideOneToTenPlayNothingAndEnterNothing) {
    for (int id : {0, 11, -1}) {
        sound->PlaySound(id, 1, 0.2f);
    }
    EXPECT_TRUE(device->history().empty());
    EXPECT_TRUE(sound->WaitHash->empty());
    sound->PlaySound(2, 1, 0);
    EXPECT_EQ(played("BubbleClip"), 1);
}

TEST_F(SoundFixture, PauseForgetsEveryGuardAndStopsTheExpiryCallback) {
    sound->PlaySound(3, 1, 5);
    EXPECT_TRUE(sound->isRunning());
    sound->Pause();
    EXPECT_FALSE(sound->isRunning());
    // No frame has passed since the first call, so its 5 s guard would swallow this one if Pause
    // had kept the entry.
    sound->PlaySound(3, 1, 5);
    EXPECT_EQ(played("AddScoreClip"), 2);
}

TEST_F(SoundFixture, ExpiryStopsItsCallbackOnceTheTableIsEmpty) {
    sound->PlaySound(3, 1, 0.05f);
    sound->PlaySound(2, 1, 0.05f);
    rt.step(0.1f);
    rt.step(0.03f); // one entry expires per step
    EXPECT_EQ(sound->WaitHash->size(), 1u);
    rt.step(0.03f);
    EXPECT_TRUE(sound->WaitHash->empty());
    EXPECT_TRUE(sound->isRunning());
    // The table was emptied one frame earlier; the callback stops on the frame that finds nothing
    // left.
    rt.step(0.03f);
    EXPECT_FALSE(sound->isRunning());
}

TEST_F(SoundFixture, MutedMusicGoesOnAndPauseResumeRestarts) {
    music->Resume();
    rt.step(2);
    music->Mute();
    rt.step(3);
    music->UnMute();
    EXPECT_EQ(played("Tune"), 1); // went on silently: no restart
    music->Pause();
    music->Resume();
    EXPECT_EQ(played("Tune"), 2);
}

// Starting the player must not replace the table made by the early call: a fresh one would let the
// second play sound 0.01 s after the first.
TEST_F(SoundFixture, AGuardedPlayBeforeThePlayersStartKeepsItsEntry) {
    SceneObject& fx = rt.create("LateSoundManage");
    fx.add<AudioOutput>();
    auto& late = fx.add<SoundManage>();
    late.AddScoreClip = rt.clip("AddScoreClip");
    late.PlaySound(3, 1, 0.5f); // before the player's first frame
    rt.step(0.01f);
    late.PlaySound(3, 1, 0.5f); // within the guard
    EXPECT_EQ(played("AddScoreClip"), 1);
    ASSERT_NE(late.WaitHash, nullptr);
    EXPECT_EQ(late.WaitHash->size(), 1u);
}
