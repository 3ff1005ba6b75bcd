/*
 * Checks what the board shows and plays around its jewels: explosion bursts, bomb sweeps, the rows
 * a pause hides, the adverts and the music. The effect tests look at the page's children right
 * after a tap, then step until the effects have ended so that the next case starts with none. The
 * state tests open the whole game in the fixture's constructor and call the page's handlers
 * directly.
 */
#include "board/BoardFixture.h"
#include "board/GamePageFixture.h"
#include "display/MusicManage.h"
#include "platform/DesktopActivity.h"
#include "runtime/AudioOutput.h"
#include "runtime/PictureRenderer.h"

namespace glint::test {
namespace {

struct GamePageEffects : BoardFixture {
    // Destroyed children are passed over, since one can still be in the list. The pointers are of
    // use only until the effects end, so look at them before stepping on.
    std::vector<SceneObject*> effects(const std::string& name) {
        std::vector<SceneObject*> out;
        for (const auto& c : page->object().children())
            if (c->name() == name && !c->destroyed())
                out.push_back(c.get());
        return out;
    }
};

struct GamePageStates : GamePageFixture {
    GamePageStates() { open(); }

    // The last advert command the phone got: "ShowAds" or "HideAds".
    std::string lastAdvert() {
        // Other commands are skipped and a later advert command replaces an earlier one. The
        // result is empty if neither was sent.
        std::string last;
        for (const DesktopActivity::Command& c : DesktopActivity::running(rt).commands())
            if (c.command == "ShowAds" || c.command == "HideAds")
                last = c.command;
        return last;
    }
};

} // namespace

TEST_F(GamePageEffects, EachJewelColourExplodesWithItsOwnSheet) {
    for (int colour = 0; colour < 5; ++colour) {
        SCOPED_TRACE(colour);
        const std::string name = "Exp_" + std::to_string(colour);
        setGrid({std::string(3, static_cast<char>('0' + colour)) + "........"});
        tap(DY - 1, 0);
        const std::vector<SceneObject*> bursts = effects(name);
        ASSERT_EQ(bursts.size(), 3u);
        for (const SceneObject* burst : bursts) {
            const PictureRenderer* picture = burst->get<PictureRenderer>();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->material.mainTexture, rt.texture("explosion_" + std::to_string(colour)));
            EXPECT_EQ(picture->sortingLayer, "Effect");
        }
        // This would also catch bursts left by the colour before, which is why each round ends
        // with a second of stepping.
        for (int other = 0; other < 5; ++other)
            EXPECT_TRUE(other == colour || effects("Exp_" + std::to_string(other)).empty()) << other;
        settle();
        runFor(1); // the bursts end by themselves
    }
}

// A row sweep is centred across the screen on the bomb's row, a column sweep up and down on its column.
TEST_F(GamePageEffects, ARowSweepStandsAtXZeroAndAColumnSweepAtYZero) {
    const struct {
        char bomb;
        bool row;
    } cases[] = {{'R', true}, {'C', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bomb);
        setGrid({std::string("........") + c.bomb + ".."});
        // Read before the tap, because the tap sets the bomb off and its object may not outlast
        // that.
        const Vec3 bomb = at(DY - 1, 8)->object().position();
        tap(DY - 1, 8);
        const std::vector<SceneObject*> sweeps = effects("RowBomb_link");
        ASSERT_EQ(sweeps.size(), 1u);
        const Vec3 sweep = sweeps[0]->position();
        EXPECT_FLOAT_EQ(sweep.x, c.row ? 0 : bomb.x);
        EXPECT_FLOAT_EQ(sweep.y, c.row ? bomb.y : 0);
        settle();
        runFor(1);
    }
}

// The staging row under the board is part of the grid: hidden with the rest, it can be neither seen nor
// pressed while the game is paused.
TEST_F(GamePageStates, APauseHidesEveryRowOfTheGridStagingRowIncludedAndResumeShowsThem) {
    // One row more than the field has, so the last row of the picture lands on row DY, the staging
    // row; the check below makes sure it did.
    std::vector<std::string> rows(DY + 1, "01201201201");
    setGrid(rows);
    ASSERT_NE(at(DY, 0), nullptr);
    page->PauseHandle();
    for (int r = 0; r <= DY; ++r)
        for (int c = 0; c < DX; ++c)
            ASSERT_FALSE(at(r, c)->visible()) << r << "," << c;
    page->ResumeHandle();
    for (int r = 0; r <= DY; ++r)
        for (int c = 0; c < DX; ++c)
            ASSERT_TRUE(at(r, c)->visible()) << r << "," << c;
}

TEST_F(GamePageStates, ResumingHidesTheAdvertThatThePauseShowed) {
    EXPECT_EQ(lastAdvert(), "HideAds") << "none during play";
    page->PauseHandle();
    EXPECT_EQ(lastAdvert(), "ShowAds");
    run(0.45f);
    page->ResumeHandle();
    EXPECT_EQ(lastAdvert(), "HideAds");
}

TEST_F(GamePageStates, TheMusicPlaysDuringTheGameAndPausesWhenThePageIsLeft) {
    AudioOutput& music =
        *page->Music->object().get<AudioOutput>(); // the controller's, which outlives the page
    EXPECT_TRUE(music.isPlaying());
    page->MenuHandle();
    run(0.6f);
    ASSERT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
    ASSERT_EQ(rt.find("MainPage"), nullptr);
    EXPECT_FALSE(music.isPlaying());
}

} // namespace glint::test
