// The music and sound choices a player made in an earlier run hold from the first frame of the next.
#include "app/MenuPage.h"
#include "app/PageFixture.h"
#include "display/MusicManage.h"
#include "display/SoundManage.h"
#include "runtime/AudioOutput.h"

using namespace glint;

namespace {

// Reads the mute flag of the audio output on the player's own object, which is what decides
// whether anything is heard, rather than the setting behind it.
bool muted(const Component* player) {
    return player->object().get<AudioOutput>()->mute();
}

} // namespace

// All four combinations are tried, so a start that mixed up the two keys or applied one choice to
// both players would fail.
TEST(StoredChoices, AStartMutesWhatThePlayerTurnedOffAndTheMenuShowsTheCross) {
    const struct {
        bool musicOff;
        bool soundOff;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.musicOff ? "music off" : "music on") + ", " +
                     (c.soundOff ? "sound off" : "sound on"));
        // The order matters: the reset clears what the previous case left, the choices are stored
        // next, and only then is the scene built that reads them.
        test::ProcessState::reset();
        GameData::SaveIntPrefs(GameData::MUSIC_OFF_KEY, c.musicOff);
        GameData::SaveIntPrefs(GameData::SOUND_OFF_KEY, c.soundOff);
        Runtime rt{Runtime::Options{.seed = 5}};
        rt.log().setSink(nullptr);
        GameScene::build(rt);
        rt.step(PageFixture::DT);
        rt.step(PageFixture::DT);
        const GameControl& started = *rt.find("GameControl")->get<GameControl>();
        EXPECT_EQ(muted(started.Music.get()), c.musicOff);
        EXPECT_EQ(muted(started.Sound.get()), c.soundOff);
        EXPECT_EQ(started.CurGameView->get<MenuPage>()->SoundX->activeSelf(), c.soundOff);
    }
}

using SpeakerButton = PageFixture;

TEST_F(SpeakerButton, StoresItsChoiceAndLeavesTheMusicAlone) {
    build();
    click("SoundButton");
    // The key stores "off", so 1 means silent, the opposite sense of GameData::sound.
    EXPECT_EQ(GameData::ReadIntPrefs(GameData::SOUND_OFF_KEY, 0), 1);
    EXPECT_FALSE(control().Music->object().get<AudioOutput>()->mute());
    click("SoundButton");
    EXPECT_EQ(GameData::ReadIntPrefs(GameData::SOUND_OFF_KEY, 0), 0);
}
