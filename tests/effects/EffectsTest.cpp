#include "display/IntervalTimer.h"
#include "display/Sprite.h"
#include "effects/Effect_RowBomb.h"
#include "effects/Explosion.h"
#include "effects/PopScore_style.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <set>

using namespace glint;

namespace {
constexpr float DT = 1.0f / 64;

struct Effects : ::testing::Test {
    Runtime rt;
    Effects() { rt.log().setSink(nullptr); }

    // Steps until the object is gone; returns how long that took.
    float lifetime(const ObjectRef& o, float limit = 5) {
        const float start = rt.time();
        while (o && rt.time() < start + limit)
            rt.step(DT);
        return rt.time() - start;
    }
};
} // namespace

TEST_F(Effects, AnExplosionPlaysFifteenCellsInReadingOrderAndGoes) {
    SceneObject& o = rt.create("Exp_0");
    auto& renderer = o.add<PictureRenderer>();
    o.add<Explosion>().speed = 0.03f;
    const ObjectRef ref(&o);
    std::vector<Vec2> cells;
    const float start = rt.time();
    while (ref && rt.time() < start + 2) {
        rt.step(DT);
        if (ref && (cells.empty() || !(cells.back() == renderer.material.textureOffset)))
            cells.push_back(renderer.material.textureOffset);
    }
    const float life = rt.time() - start;
    ASSERT_EQ(cells.size(), 15u) << "the last cell of the sheet never shows";
    EXPECT_EQ(cells[1], (Vec2{0.25f, 0}));
    EXPECT_EQ(cells[4], (Vec2{0, 0.25f}));
    EXPECT_EQ(cells[14], (Vec2{0.5f, 0.75f}));
    // Fifteen cells of 0.03 s, each seen on the first frame past its time.
    EXPECT_GT(life, 15 * 0.03f);
    EXPECT_LT(life, 15 * (0.03f + DT) + DT);
}

TEST_F(Effects, AScorePopShowsItsNumberAtOnceAndEndsByItselfAfterAboutASecond) {
    SceneObject& o = rt.create("PopScore_link");
    o.setPosition({1, 2, 0});
    auto& pop = o.add<PopScore_style>();
    pop.init(250);
    ASSERT_TRUE(pop.Txt);
    const auto* label = pop.Txt->get<PictureRenderer>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->material.mainTexture, nullptr);
    EXPECT_EQ(label->material.mainTexture->source, "glyph:text1:250");
    const float start = rt.time();
    while (rt.time() < start + 0.6f)
        rt.step(DT);
    EXPECT_GT(o.position().y, 2.0f) << "rises";
    EXPECT_EQ(o.position().x, 1.0f);
    // 0.3 s in, 12 steps of at least 0.05 s (four frames here), 0.3 s out.
    const float life = rt.time() - start + lifetime(ObjectRef(&o));
    EXPECT_GT(life, 1.2f);
    EXPECT_LT(life, 0.6f + 12 * 4 * DT + 2 * DT);
}

TEST_F(Effects, ARowSweepStretchesItsBandAlongItsLineAndGoesWithItsTimer) {
    const Template& timer = rt.addTemplate({"Timer_link", [](SceneObject& o) { o.add<IntervalTimer>(); }});
    const Template& band = rt.addTemplate({"RowBomb_BG_link", [](SceneObject& o) {
                                               o.add<PictureRenderer>();
                                               o.add<Sprite>();
                                           }});
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        SceneObject& o = rt.create("RowBomb_link");
        o.setPosition({0, -1, 0});
        auto& sweep = o.add<Effect_RowBomb>();
        sweep.TimerLink = &timer;
        sweep.RowBomb_BG_link = &band;
        sweep.init(type);
        ASSERT_TRUE(sweep.RowBomb_BG_Obj);
        SceneObject& bandObject = sweep.RowBomb_BG_Obj->object();
        EXPECT_EQ(bandObject.rotation().z, type == 2 ? 90.0f : 0.0f);
        for (int i = 0; i < 13; ++i)
            rt.step(DT);
        EXPECT_GT(bandObject.localScale().x, 1.5f);
        EXPECT_GT(bandObject.localScale().x, bandObject.localScale().y);
        const float life = lifetime(ObjectRef(&o)) + 13 * DT;
        EXPECT_GE(life, 0.4f);
        EXPECT_LT(life, 0.4f + 3 * DT);
    }
}
