/*
 * Runs the visual effects in a bare runtime that holds an empty MainPage object and the effect
 * templates, with no game scene built around them. The fixture makes a fresh runtime for each
 * test; the tests instantiate effects by template name under the page and move time on by hand in
 * steps of DT. They look at the picture files, at how long an effect lives before the scene is
 * empty again, and at what the score label puts in the draw list.
 */
#include "scene/EffectScene.h"
#include "app/GameStatics.h"

#include "display/GameScoreScript.h"
#include "display/IntervalTimer.h"
#include "display/Num.h"
#include "effects/Effect_RowBomb.h"
#include "effects/Effect_StarRadius.h"
#include "effects/PopScore_style.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace glint;

namespace {

constexpr float DT = 1.0f / 60;

struct EffectContent : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    SceneObject* page = nullptr;

    EffectContent() {
        rt.log().setSink(nullptr);
        rt.addTemplate({"Timer_link", [](SceneObject& o) { o.add<IntervalTimer>(); }});
        EffectScene::registerContent(rt);
        EffectScene::registerTemplates(rt);
        page = &rt.create("MainPage");
    }

    // Objects in the scene besides the page.
    int others() {
        // Root children already marked destroyed are skipped, though they may still hang in the
        // list. Children of the page are counted without that check, so an effect there counts
        // until it is taken out of the page's list.
        int n = 0;
        for (const auto& child : rt.root().children())
            n += !child->destroyed() && child.get() != page;
        return n + static_cast<int>(page->children().size());
    }
    // Steps until nothing but the page is left; returns how long that took.
    float untilGone(float limit = 5) {
        // The limit is in game time: an effect that never ends leaves the loop after about 5
        // seconds, and the life returned then breaks the upper bound of its case instead of
        // hanging the test.
        const float start = rt.time();
        while (others() > 0 && rt.time() < start + limit)
            rt.step(DT);
        return rt.time() - start;
    }
};

} // namespace

TEST_F(EffectContent, EveryEffectPictureIsOnDisk) {
    for (const char* name : {"explosion_0", "explosion_1", "explosion_2", "explosion_3", "explosion_4",
                             "explosion_sheet", "explosion_embers", "band", "star", "star_small"}) {
        const Texture* t = rt.texture(name);
        ASSERT_NE(t, nullptr) << name;
        // A texture entry does not prove that its file exists, so the disk is asked as well;
        // source is a path relative to the assets folder.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(GLINT_SOURCE_ASSETS) / t->source))
            << t->source;
    }
}

TEST_F(EffectContent, EveryEffectAsThePageMakesItEndsByItselfAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> start;
        float least; // seconds
        float most;
    };
    const Case cases[] = {
        {"Exp_0", nullptr, 0.45f, 0.55f},
        {"Exp_4", nullptr, 0.45f, 0.55f},
        {"BombExplosion", nullptr, 1.5f, 1.55f},
        // The stars it throws off outlive the sweep by a little.
        {"RowBomb_link", [](SceneObject& o) { o.get<Effect_RowBomb>()->init(Effect_RowBomb::ROW); }, 0.4f,
         1.2f},
        {"RowBomb_link", [](SceneObject& o) { o.get<Effect_RowBomb>()->init(Effect_RowBomb::COLUMN); }, 0.4f,
         1.2f},
        {"PopScore_link", [](SceneObject& o) { o.get<PopScore_style>()->init(1230); }, 1.2f, 1.4f},
        {"StarRadius_link", [](SceneObject& o) { o.get<Effect_StarRadius>()->init(); }, 0.6f, 0.8f},
    };
    // The cases share one runtime, and untilGone() waits for leftovers too, so an effect that
    // leaves something behind also spoils the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Template* recipe = rt.templateNamed(c.name);
        ASSERT_NE(recipe, nullptr);
        SceneObject& o = rt.instantiate(*recipe, page);
        o.setPosition({0.3f, -1.2f, 0});
        if (c.start)
            c.start(o);
        const float life = untilGone();
        EXPECT_GE(life, c.least);
        EXPECT_LE(life, c.most);
    }
}

TEST_F(EffectContent, TheScoreLabelShowsEveryDigitOfItsScoreOnTheEffectLayer) {
    SceneObject& o = rt.instantiate(*rt.templateNamed("PopScore_link"), page);
    auto* label = o.get<PopScore_style>();
    label->init(1230);
    ASSERT_TRUE(label->Txt);
    int digits = 0;
    // Slots can be present but hidden, so the visible ones are counted: 1230 must show four, its
    // final zero included.
    for (const Ref<Num>& slot : label->Txt->NumList)
        digits += slot->visible;
    EXPECT_EQ(digits, 4);
    rt.step(DT);
    for (const PictureRenderer* r : rt.drawList()) {
        EXPECT_EQ(r->sortingLayer, "Effect");
        EXPECT_EQ(r->material.mainTexture->source.rfind("glyph:", 0), 0u);
    }
}
