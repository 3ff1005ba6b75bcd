/*
 * Makes the game-over window, the pause window, the record badge and the game page straight from
 * their templates and checks how they are put together, without stepping the runtime. The fixture
 * builds the scene first, which registers the templates that make() looks up. Two recursive walks
 * then go over the finished object tree, one for the pictures' sources and one for their layer,
 * while each test checks the links of its own component.
 */
#include "app/GameStatics.h"
#include "board/MainPage.h"
#include "display/GameButton.h"
#include "display/GameScoreScript.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"
#include "windows/OverWins.h"
#include "windows/Pausewins.h"
#include "windows/newRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace glint;

namespace {

struct WindowScene : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    WindowScene() {
        rt.log().setSink(nullptr);
        // The folder name is joined from adjacent string literals at compile time, so
        // GLINT_BINARY_DIR must itself be a literal.
        GameScene::build(rt, GLINT_BINARY_DIR "/src/sounds");
    }

    SceneObject& make(const char* name) {
        // ASSERT macros work only in functions that return void, hence EXPECT here. The name has
        // to be one that build() registered.
        const Template* t = rt.templateNamed(name);
        EXPECT_NE(t, nullptr) << name;
        return rt.instantiate(*t);
    }

    // Every picture under `o` exists as a file, is text the glyph painter draws, or carries its pixels.
    void picturesExist(const SceneObject& o) {
        // An object without a renderer or a texture has nothing to check, but its children are
        // still visited.
        if (const auto* r = o.get<PictureRenderer>(); r && r->material.mainTexture) {
            const std::string& source = r->material.mainTexture->source;
            if (!source.starts_with("glyph:") && !r->material.mainTexture->bitmap) {
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GLINT_SOURCE_ASSETS) / source))
                    << source;
            }
        }
        for (const auto& child : o.children())
            picturesExist(*child);
    }
    // Every picture under `o` draws on the windows' layer.
    void onWindowsLayer(const SceneObject& o) {
        // Unlike picturesExist(), this includes renderers that have no texture yet, since they too
        // would draw on the wrong layer once they get one.
        if (const auto* r = o.get<PictureRenderer>()) {
            EXPECT_EQ(r->sortingLayer, "wins") << o.name();
        }
        for (const auto& child : o.children())
            onWindowsLayer(*child);
    }
};

TEST_F(WindowScene, TheGameOverWindowHasItsPartsOnTheWindowsLayer) {
    SceneObject& o = make("OverWins_link");
    auto* window = o.get<OverWins>();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->UFont_link, nullptr);
    EXPECT_TRUE(window->ScoreNum && window->BestNum && window->MenuBtn && window->RankBtn);
    EXPECT_TRUE(window->ScoreTxt.get() && window->BestTxt.get());
    // The walk below sees only renderers that exist now, so the layer name kept by the number
    // display is checked separately.
    EXPECT_EQ(window->ScoreNum->SortName, "wins");
    picturesExist(o);
    onWindowsLayer(o);
}

TEST_F(WindowScene, ThePauseWindowHasItsPartsOnTheWindowsLayer) {
    SceneObject& o = make("Pausewins_link");
    auto* window = o.get<Pausewins>();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->UFont_link, nullptr);
    EXPECT_TRUE(window->ReumseBtn && window->MenuBtn && window->Moretxt.get());
    picturesExist(o);
    onWindowsLayer(o);
}

TEST_F(WindowScene, TheBadgeHasItsRibbonAndItsLabelsAnchor) {
    SceneObject& o = make("record_link");
    auto* badge = o.get<newRecord>();
    ASSERT_NE(badge, nullptr);
    EXPECT_NE(badge->UFont_link, nullptr);
    EXPECT_TRUE(badge->recordTxt.get());
    picturesExist(o);
    onWindowsLayer(o);
}

TEST_F(WindowScene, TheGamePageFindsTheWindowsTheFontAndItsHead) {
    SceneObject& o = make("MainPage");
    auto* page = o.get<MainPage>();
    ASSERT_NE(page, nullptr);
    // These links must be set on the page as it comes from the template. The layer walk is left
    // out of this test because its rule is for windows.
    EXPECT_TRUE(page->OverWins_link && page->Pausewins_link && page->record_link && page->UFont_link &&
                page->PopUp_link);
    EXPECT_TRUE(page->LevelNum && page->ScoreNum && page->HighNum && page->PauseButton);
    EXPECT_TRUE(page->LevelTxt.get() && page->ScoreTxt.get() && page->HighTxt.get());
    picturesExist(o);
}

} // namespace
