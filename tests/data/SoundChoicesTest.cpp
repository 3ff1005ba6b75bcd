// The player's music and sound choices, kept in the store so that a restart keeps them.
#include "data/DataStatics.h"
#include "data/GameData.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

struct SoundChoices : test::FreshProcessState, ::testing::Test {
    Runtime rt;
};

} // namespace

TEST_F(SoundChoices, AreReadAtStartUpAndAbsentMeansOn) {
    const struct {
        int musicOff; // -1: never stored
        int soundOff;
        bool music;
        bool sound;
    } cases[] = {
        {-1, -1, true, true}, {1, -1, false, true}, {-1, 1, true, false},
        {1, 1, false, false}, {0, 0, true, true},   {7, -3, true, true}, // only 1 is off
    };
    for (const auto& c : cases) {
        // Each row needs a fresh start: the second row stores 1 for music, and the third, whose -1
        // writes nothing, must not find it there.
        test::ProcessState::reset();
        if (c.musicOff != -1)
            GameData::SaveIntPrefs(GameData::MUSIC_OFF_KEY, c.musicOff);
        if (c.soundOff != -1)
            GameData::SaveIntPrefs(GameData::SOUND_OFF_KEY, c.soundOff);
        GameData::InitAry();
        GameData::InitGameData(0);
        EXPECT_EQ(GameData::music, c.music) << c.musicOff << "/" << c.soundOff;
        EXPECT_EQ(GameData::sound, c.sound) << c.musicOff << "/" << c.soundOff;
    }
}

TEST_F(SoundChoices, AreStoredAsTheyStandAndReadBackTheSame) {
    GameData::music = false;
    GameData::sound = true;
    GameData::SaveSoundChoices();
    // The keys are spelled out instead of taken from the constants, so a changed key, which would
    // orphan choices already stored, fails here. The stored number is the reverse of the flag:
    // music false gives 1, sound true gives 0.
    EXPECT_EQ(GameData::ReadIntPrefs("MusicOff", 0), 1);
    EXPECT_EQ(GameData::ReadIntPrefs("SoundOff", 0), 0);
    // Both flags are turned round first, so the checks below hold only if InitGameData really
    // replaces them from the store.
    GameData::music = true;
    GameData::sound = false;
    GameData::InitGameData(0);
    EXPECT_FALSE(GameData::music);
    EXPECT_TRUE(GameData::sound);
}
