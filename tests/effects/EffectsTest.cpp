/*
 * Runs short-lived effects on a headless Runtime in fixed steps of DT and watches their public
 * state until they remove themselves. The make functions place an object, wire its templates and
 * only then call init, since init already uses both. An ObjectRef tells when an effect has gone,
 * and it has to be tested before any plain reference to that effect is read again. Stars contain
 * random choices, so their tests check ranges over many samples instead of single values.
 */
#include "app/GameStatics.h"
#include "display/GameScoreScript.h"
#include "display/IntervalTimer.h"
#include "display/Num.h"
#include "display/Sprite.h"
#include "effects/Effect_RowBomb.h"
#include "effects/Effect_StarRadius.h"
#include "effects/Effect_starDis.h"
#include "effects/Explosion.h"
#include "effects/PopScore_style.h"
#include "effects/RemoveExplision.h"
#include "effects/Star_Small.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

using namespace glint;

namespace {
constexpr float DT = 1.0f / 64; // exact in binary, so clock readings are exact

// A headless run time with the effects' templates, holding pictures without textures.
struct Effects : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    const Template* picture = nullptr;
    const Template* timer = nullptr;
    const Template* band = nullptr;
    const Template* star = nullptr;
    const Template* smallStar = nullptr;
    const Template* digitSlot = nullptr;

    Effects() {
        rt.log().setSink(nullptr);
        picture = &rt.addTemplate({"Picture", [](SceneObject& o) { o.add<PictureRenderer>(); }});
        timer = &rt.addTemplate({"Timer_link", [](SceneObject& o) { o.add<IntervalTimer>(); }});
        band = &rt.addTemplate({"RowBomb_BG_link", [](SceneObject& o) {
                                    o.add<PictureRenderer>();
                                    o.add<Sprite>();
                                }});
        // The local copy lets the lambdas capture the pointer by value; naming the member inside
        // them would capture the fixture itself.
        const Template* pic = picture;
        // Two pictures are enough for Type 1 used below, and leave Type 7 without one.
        star = &rt.addTemplate({"StarDis_link", [pic](SceneObject& o) {
                                    o.add<Effect_starDis>().Bg = {pic, pic};
                                }});
        smallStar = &rt.addTemplate({"Star_Small", [](SceneObject& o) {
                                         o.add<PictureRenderer>();
                                         o.add<Star_Small>();
                                     }});
        // All digits share one picture, so a test has to read a slot's currentNum to learn what it
        // shows.
        digitSlot = &rt.addTemplate({"Digit", [pic](SceneObject& o) { o.add<Num>().ScoreNum.fill(pic); }});
    }

    void runFor(float seconds) {
        // Stops on the first frame at or past the end, so it can overrun by less than one DT: 0.4
        // s takes 26 frames, or 0.40625 s.
        const float end = rt.time() + seconds;
        while (rt.time() < end)
            rt.step(DT);
    }
    // Steps until the object is gone; returns how long that took.
    float lifetime(const ObjectRef& o, float limit = 5) {
        // The limit keeps an object that never goes from hanging the test. The result is then at
        // least the limit, and the caller's upper bound fails.
        const float start = rt.time();
        while (o && rt.time() < start + limit)
            rt.step(DT);
        return rt.time() - start;
    }
    std::vector<SceneObject*> atRoot(const std::string& name) {
        std::vector<SceneObject*> out;
        // A destroyed object can remain among the root's children until a step clears it, so it is
        // filtered out here.
        for (const auto& child : rt.root().children())
            if (child->name() == name && !child->destroyed())
                out.push_back(child.get());
        return out;
    }
    // Whether the renderer is drawn this frame.
    bool drawn(const PictureRenderer& r) {
        const std::vector<PictureRenderer*> list = rt.drawList();
        return std::find(list.begin(), list.end(), &r) != list.end();
    }

    // Steps until the star has taken one step of its own (each step turns it).
    void stepOf(const Effect_starDis& s) {
        const float turn = s.Rot;
        const ObjectRef ref(&s.object());
        // The reference is tested before Rot is read, because the star may have removed itself
        // during the last frame. Ten frames is the most it waits for a star that does not turn.
        for (int i = 0; i < 10 && ref && s.Rot == turn; ++i)
            rt.step(DT);
    }
    Effect_starDis& makeStar(Vec3 at, const ParamsPtr& para) {
        SceneObject& o = rt.instantiate(*star);
        // The position comes first because init shifts the star from where it stands. Init may
        // also drop the star at once; the returned reference is then good only until the next
        // step.
        o.setPosition(at);
        auto& s = *o.get<Effect_starDis>();
        s.init(para);
        return s;
    }
    Effect_RowBomb& makeSweep(int type, Vec3 at) {
        SceneObject& o = rt.create("RowBomb_link");
        o.setPosition(at);
        auto& sweep = o.add<Effect_RowBomb>();
        // The timer and band templates are needed by init itself, which creates both before it
        // returns; the star template is used as the sweep runs.
        sweep.TimerLink = timer;
        sweep.RowBomb_BG_link = band;
        sweep.StarDis_link = star;
        sweep.init(type);
        return sweep;
    }
    PopScore_style& makeLabel(Vec3 at, int score) {
        SceneObject& o = rt.create("PopScore_link");
        o.setPosition(at);
        auto& label = o.add<PopScore_style>();
        auto& number = rt.create("Txt", &o).add<GameScoreScript>();
        // The number needs its digit template, name and four places before label.init, which fills
        // in the score straight away.
        number.num = digitSlot;
        number.Name = "ScoreNum";
        number.wei = 4;
        label.Txt = &number;
        label.init(score);
        return label;
    }
    // The number the label's digit slots show.
    static int shown(const PopScore_style& label) {
        int value = 0;
        int power = 1;
        // The list starts with the lowest digit. For 250 the slots give 0 x 1 + 5 x 10 + 2 x 100,
        // and the unused fourth slot is hidden and adds nothing.
        for (const Ref<Num>& slot : label.Txt->NumList) {
            if (slot->visible)
                value += slot->currentNum * power;
            power *= 10;
        }
        return value;
    }
};
} // namespace

// ---- Explosion and RemoveExplision ---------------------------------------------------------------------

TEST_F(Effects, AnExplosionDrawsFifteenCellsInReadingOrderNeverTheSixteenthAndGoes) {
    // The sheet is a grid of four by four cells, picked by moving the texture offset in quarters.
    // The sixteenth cell would be at (0.75, 0.75) and must never be drawn.
    SceneObject& o = rt.create("Exp_0");
    const Texture& sheet = rt.addTexture({"sheet", 256, 256, "art/explosion_0.svg"});
    auto& renderer = o.add<PictureRenderer>(&sheet, 0.84f, 0.84f);
    o.add<Explosion>();
    const ObjectRef ref(&o);
    std::vector<Vec2> cells;
    const float start = rt.time();
    while (ref && rt.time() < start + 2) {
        rt.step(DT);
        // The reference comes first, since the renderer dies with its object. An offset is noted
        // only when it differs from the last one, so a cell shown for several frames counts once.
        if (ref && drawn(renderer) && (cells.empty() || !(cells.back() == renderer.material.textureOffset)))
            cells.push_back(renderer.material.textureOffset);
    }
    const float life = rt.time() - start;
    ASSERT_EQ(cells.size(), 15u);
    // Cell 6, for example, is column 2 of row 1, at (0.5, 0.25).
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i], (Vec2{static_cast<float>(i % 4) * 0.25f, static_cast<float>(i / 4) * 0.25f}))
            << "cell " << i;
    // Fifteen cells of 0.03 s, each set on the first frame past its time.
    EXPECT_GT(life, 15 * 0.03f);
    // Each cell can run up to one frame over its 0.03 s, and removal may take one more: 15 x
    // 0.045625 + 0.015625 = 0.7 s, against at least 0.45 s.
    EXPECT_LT(life, 15 * (0.03f + DT) + DT);
}

TEST_F(Effects, ASpinningExplosionTurnsAboutItsOwnXAxisEveryFrame) {
    SceneObject& o = rt.create("Exp_0");
    o.add<PictureRenderer>();
    o.add<Explosion>().rotate = true;
    for (int i = 0; i < 5; ++i)
        rt.step(DT);
    // Five frames at 2 degrees each; the very first frame already turns it.
    EXPECT_FLOAT_EQ(o.localRotation().x, 10);
    EXPECT_EQ(o.localRotation().z, 0);
}

TEST_F(Effects, AHolderOfSelfRunningPartsGoesOneAndAHalfSecondsAfterItStarts) {
    SceneObject& o = rt.create("BombExplosion");
    SceneObject& part = rt.create("Blast", &o);
    part.add<PictureRenderer>();
    part.add<Explosion>();
    o.add<RemoveExplision>();
    const ObjectRef holder(&o);
    const ObjectRef blast(&part);
    rt.step(DT); // starts
    // The holder's time counts from its start on the first frame, not from its creation, so the
    // clock is read after that step.
    const float started = rt.time();
    // A 0.03 s cell takes two frames, 0.03125 s, so fifteen last about 0.47 s and the part is gone
    // well before 0.6 s.
    runFor(0.6f);
    EXPECT_FALSE(blast) << "the part ends by itself";
    EXPECT_TRUE(holder);
    const float life = rt.time() - started + lifetime(holder);
    EXPECT_GE(life, RemoveExplision::LIFETIME);
    EXPECT_LT(life, RemoveExplision::LIFETIME + 2 * DT);
}

// ---- PopScore_style ------------------------------------------------------------------------------------

TEST_F(Effects, ScoreLabelsShowTheirWholeNumberAtOnceRiseFifteenPixelsAndEachEndByItself) {
    PopScore_style& first = makeLabel({1, 2, 0}, 250);
    EXPECT_EQ(shown(first), 250) << "set at once, not counted up";
    runFor(0.4f);
    // The second label is made while the first is still running, so a clock or counter shared
    // between them would show in the times below.
    PopScore_style& second = makeLabel({-1, -2, 0}, 50);
    EXPECT_EQ(shown(second), 50);
    const ObjectRef a(&first.object());
    const ObjectRef b(&second.object());

    // Each label keeps its x and ends about 0.3 + 12 x 0.05 + 0.3 s after it was made (a step comes every
    // fourth frame here); just before it goes it has risen by the whole of its slowing climb.
    const float climb = 12 * 0.015f - 0.0004f * 78;
    // The slowing takes 0.0004 more off each step, and 1 + 2 + ... + 12 = 78, so the climb is 0.18
    // - 0.0312 = 0.1488 units, close to 15 pixels at 100 to the unit.
    float lastY = 0;
    const float start = rt.time() - 0.4f;
    while (a && rt.time() < start + 3) {
        // Read before the step, because the label may be gone after it; the last value kept is the
        // full height.
        lastY = first.object().position().y;
        rt.step(DT);
    }
    const float lifeA = rt.time() - start;
    EXPECT_NEAR(lastY, 2 + climb, 1e-4f);
    EXPECT_GT(lifeA, 1.2f);
    // A 0.05 s wait takes four frames, 0.0625 s, so twelve of them make 0.75 s. With the two 0.3 s
    // rests and two spare frames the bound is about 1.38 s.
    EXPECT_LT(lifeA, 0.6f + 12 * 4 * DT + 2 * DT);
    ASSERT_TRUE(b) << "the second label runs on its own clock";
    EXPECT_EQ(second.object().position().x, -1);
    EXPECT_GT(second.object().position().y, -2);
    // The first label's life cancels out: the second must last about 0.4 s longer than the first,
    // which is exactly how much later it was made.
    EXPECT_NEAR(lifetime(b) + lifeA - 0.4f, lifeA, 2 * DT);
}

TEST_F(Effects, AScoreLabelFlickersOnlyInItsLastThreeSteps) {
    PopScore_style& label = makeLabel({0, 0, 0}, 70);
    const ObjectRef ref(&label.object());
    std::map<int, std::pair<float, float>> byStep; // step -> alpha, scale
    // A step spans several frames and each overwrites its entry, so the map holds the last look of
    // a step. Step 12 is still recorded in the pass that ends the loop.
    while (ref && label.frame < 12) {
        rt.step(DT);
        if (ref && label.frame > 0)
            byStep[label.frame] = {label.alpha(), label.scale()};
    }
    for (const auto& [step, look] : byStep) {
        SCOPED_TRACE(step);
        if (step < 9) {
            EXPECT_EQ(look.first, 1);
            EXPECT_EQ(look.second, 1);
        } else if (step < 12) {
            // Steps 9, 10 and 11 pick random looks, so only their range is fixed. Step 12 is
            // counted below but its look is left open.
            EXPECT_GE(look.first, 0.9f);
            EXPECT_LE(look.first, 1.0f);
            EXPECT_GE(look.second, 0.9f);
            EXPECT_LE(look.second, 1.05f);
        }
    }
    // Twelve entries prove that no step from 1 to 12 was skipped between two frames.
    EXPECT_EQ(byStep.size(), 12u);
}

// ---- Effect_starDis ------------------------------------------------------------------------------------

TEST_F(Effects, AStarDriftsAlongItsAxisByItsDriftStrengthenedByUpToHalf) {
    struct Case {
        const char* name;
        ParamsPtr para;
        bool vertical;
        float least; // slowest drift per step, world units, signed
        float most;  // fastest
    };
    // A power_direct of 2 drifts along x and 1 along y, and the sign of power_add gives the side.
    // The strengthening multiplies by 1 to 1.5, so 0.06 becomes 0.06 to 0.09. Without either entry
    // a star drifts down by 0.04 to 0.06.
    const Case cases[] = {
        {"outwards, right",
         Params::make({{"Type", 1}, {"ShowPer", -1}, {"power_direct", 2}, {"power_add", 0.06f}}), false,
         0.06f, 0.09f},
        {"outwards, left",
         Params::make({{"Type", 1}, {"ShowPer", -1}, {"power_direct", 2}, {"power_add", -0.06f}}), false,
         -0.06f, -0.09f},
        {"up a column",
         Params::make({{"Type", 1}, {"ShowPer", -1}, {"power_direct", 1}, {"power_add", 0.06f}}), true, 0.06f,
         0.09f},
        {"no direction given", Params::make({{"Type", 1}, {"ShowPer", -1}}), true, -0.04f, -0.06f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ref<Effect_starDis>> stars;
        std::vector<Vec3> before;
        for (int i = 0; i < 100; ++i) {
            stars.push_back(&makeStar({0, 0, 0}, c.para));
            before.push_back(stars.back()->object().position());
        }
        for (const Vec3& at : before) {
            EXPECT_GE(at.x, 0); // the start is shifted right and up by up to 0.3
            EXPECT_LE(at.x, 0.3f);
            EXPECT_GE(at.y, 0);
            EXPECT_LE(at.y, 0.3f);
        }
        // All hundred stars were made in the same frame and step together, so waiting for the
        // first one moves each of them once.
        stepOf(*stars.front());
        // The starting values lie outside any expected drift, so the first surviving star replaces
        // both.
        float slowest = 1;
        float fastest = 0;
        int survivors = 0;
        for (std::size_t i = 0; i < stars.size(); ++i) {
            // A star that starts small may shrink away on its first step; the rest show how they drift.
            if (!stars[i])
                continue;
            ++survivors;
            const Vec3 now = stars[i]->object().position();
            const float drift = c.vertical ? now.y - before[i].y : now.x - before[i].x;
            EXPECT_NEAR(c.vertical ? now.x : now.y, c.vertical ? before[i].x : before[i].y, 1e-6f)
                << "the other axis is kept";
            slowest = std::min(slowest, std::abs(drift));
            fastest = std::max(fastest, std::abs(drift));
            EXPECT_EQ(drift > 0, c.least > 0);
        }
        // With too few stars left, the checks on the spread below would depend on luck.
        EXPECT_GE(survivors, 50);
        EXPECT_GE(slowest, std::abs(c.least) - 1e-5f);
        EXPECT_LE(fastest, std::abs(c.most) + 1e-5f);
        // The strengthening is spread over the whole half.
        EXPECT_LT(slowest, std::abs(c.least) + 0.1f * std::abs(c.most - c.least));
        // For 0.06 to 0.09 the slowest star must be under 0.063 and the fastest over 0.087, which
        // a fixed strengthening could not satisfy.
        EXPECT_GT(fastest, std::abs(c.most) - 0.1f * std::abs(c.most - c.least));
        for (const Ref<Effect_starDis>& s : stars)
            if (s)
                s->object().destroy();
        // Destroyed stars leave on this step, so the next case starts without them.
        rt.step(DT);
    }
}

TEST_F(Effects, StarsAreDroppedAtOnceByTheirShowChance) {
    struct Case {
        ParamsPtr para;
        int least;
        int most; // of 1000 stars
    };
    // The chance is one more than ShowPer, in tenths: 9 drops all, 5 drops six in ten, 0 drops one
    // in ten and -1 none. The ranges around 600 and 100 reach a little over three standard
    // deviations to each side, so a chance failure is rare.
    const Case cases[] = {
        {Params::make({{"Type", 1}, {"ShowPer", 9}}), 1000, 1000},
        {Params::make({{"Type", 1}}), 550, 650}, // six in ten by default
        {Params::make({{"Type", 1}, {"ShowPer", 0}}), 70, 130},
    };
    for (const Case& c : cases) {
        int dropped = 0;
        for (int i = 0; i < 1000; ++i)
            dropped += makeStar({0, 0, 0}, c.para).object().destroyed();
        EXPECT_GE(dropped, c.least) << c.para->getInt("ShowPer", 5);
        EXPECT_LE(dropped, c.most) << c.para->getInt("ShowPer", 5);
        rt.step(DT);
        for (SceneObject* s : atRoot("StarDis_link"))
            s->destroy();
        rt.step(DT);
    }
}

TEST_F(Effects, AStarSpinsShrinksAndGoesWithinNineteenSteps) {
    // A ShowPer of -1 rules out the random drop, which would otherwise end the test before it
    // began.
    Effect_starDis& s = makeStar({0, 0, 0}, Params::make({{"Type", 1}, {"ShowPer", -1}}));
    const ObjectRef ref(&s.object());
    ASSERT_TRUE(s.BG);
    EXPECT_EQ(s.BG->get<PictureRenderer>()->sortingLayer, "Effect");
    EXPECT_GE(s.Scale, 0.125f);
    EXPECT_LE(s.Scale, 0.375f);
    EXPECT_FLOAT_EQ(s.object().localScale().x, s.Scale);
    float scale = s.Scale;
    float turn = 0;
    int steps = 0;
    // The cap of 40 lets a star that never shrinks away fail the test instead of looping for good.
    while (ref && steps < 40) {
        stepOf(s);
        if (!ref)
            break;
        ++steps;
        EXPECT_LT(s.object().localScale().x, scale);
        // A star turns by more than 8 degrees in a step, so comparing with the last turn also
        // proves that a step was taken.
        EXPECT_GT(s.object().localRotation().z, turn + 8);
        scale = s.object().localScale().x;
        turn = s.object().localRotation().z;
    }
    EXPECT_FALSE(ref);
    EXPECT_LE(steps, 19);
}

TEST_F(Effects, AStarWithAPictureTypeItDoesNotHaveRunsWithoutOne) {
    // Only two pictures are wired, so type 7 finds none; the star must still start its steps, or
    // it would never remove itself.
    Effect_starDis& s = makeStar({0, 0, 0}, Params::make({{"Type", 7}, {"ShowPer", -1}}));
    EXPECT_FALSE(s.BG);
    EXPECT_TRUE(s.isRunning());
}

// ---- Effect_RowBomb ------------------------------------------------------------------------------------

TEST_F(Effects, ASweepStretchesItsFlatBandAlongItsLineFadesItAndGoesWithBandAndTimer) {
    for (int type : {Effect_RowBomb::ROW, Effect_RowBomb::COLUMN}) {
        SCOPED_TRACE(type);
        Effect_RowBomb& sweep = makeSweep(type, {0, -1, 0});
        ASSERT_TRUE(sweep.RowBomb_BG_Obj);
        ASSERT_TRUE(sweep.moving2);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and ignores whatever follows it.
        EXPECT_EQ(sweep.moving2->object().name().rfind("Timer_", 0), 0u);
        SceneObject& bandObject = sweep.RowBomb_BG_Obj->object();
        const ObjectRef bandRef(&bandObject);
        const ObjectRef timerRef(&sweep.moving2->object());
        EXPECT_EQ(bandObject.position(), (Vec3{0, -1, 0}));
        // A column uses the same stretch along the band's own x axis; only the quarter turn makes
        // that axis vertical.
        EXPECT_EQ(bandObject.rotation().z, type == Effect_RowBomb::COLUMN ? 90.0f : 0.0f);

        float widest = 0;
        float lastAlpha = 1;
        const ObjectRef ref(&sweep.object());
        const float start = rt.time();
        while (ref) {
            rt.step(DT);
            // The band goes together with the sweep, so bandObject must not be touched once the
            // reference is empty.
            if (!ref)
                break;
            const Vec3 s = bandObject.localScale();
            EXPECT_EQ(s.z, 0) << "the band has no depth";
            EXPECT_GE(s.x, 0.5f);
            EXPECT_GE(s.y, 1.0f);
            widest = std::max(widest, s.x);
            const float p = rt.time() - start - DT; // the timer's first step reads 0
            // The fade starts at 60 percent of 0.4 s, that is 0.24 s. The check stops one frame
            // earlier, at about 0.224 s, so rounding cannot put it inside the fade.
            if (p < 0.6f * 0.4f - DT) {
                EXPECT_EQ(sweep.RowBomb_BG_Obj->alpha(), 1);
            }
            // Equal values are allowed, since alpha stays at 1 until the fade begins.
            EXPECT_LE(sweep.RowBomb_BG_Obj->alpha(), lastAlpha);
            lastAlpha = sweep.RowBomb_BG_Obj->alpha();
        }
        const float life = rt.time() - start;
        // Along its own x from 0.5 to 2 with the curve's overshoot (about 1.037 at two thirds).
        EXPECT_GT(widest, 2.0f);
        // The overshoot reaches about 0.5 + 1.5 x 1.037 = 2.056, just under this bound of 2.06; a
        // plain stretch would stop at 2.
        EXPECT_LT(widest, 0.5f + 1.5f * 1.04f);
        EXPECT_LT(lastAlpha, 0.2f);
        EXPECT_GE(life, 0.4f);
        EXPECT_LT(life, 0.4f + 3 * DT);
        EXPECT_FALSE(bandRef);
        EXPECT_FALSE(timerRef);
        // Thrown stars stand at the root on their own and outlive the sweep, so they are cleared
        // before the other direction is tried.
        for (SceneObject* s : atRoot("StarDis_link"))
            s->destroy();
        rt.step(DT);
    }
}

TEST_F(Effects, ASweepThrowsOffAStarEachStepOverItsLineDriftingAwayFromTheMiddle) {
    for (int type : {Effect_RowBomb::ROW, Effect_RowBomb::COLUMN}) {
        SCOPED_TRACE(type);
        // Each sweep is moved off the middle across its line, so mixing up the two axes would fail
        // the range for across.
        const Vec3 at = type == Effect_RowBomb::ROW ? Vec3{0, 1.5f, 0} : Vec3{-0.8f, 0, 0};
        Effect_RowBomb& sweep = makeSweep(type, at);
        const ObjectRef ref(&sweep.object());
        int made = 0;
        // Stars are told apart by serial rather than by address, since a new star could be given
        // the memory of one that has gone.
        std::map<std::uint64_t, Vec3> first; // where each star was first seen, by serial
        std::map<std::uint64_t, Vec3> second;
        while (ref || !atRoot("StarDis_link").empty()) {
            // Read before the step, because the last step can both throw a star and end the sweep;
            // that star still counts as made.
            const bool sweeping = static_cast<bool>(ref);
            rt.step(DT);
            for (SceneObject* s : atRoot("StarDis_link")) {
                if (!first.contains(s->serial())) {
                    first[s->serial()] = s->position();
                    made += sweeping;
                } else if (!second.contains(s->serial()) && !(s->position() == first[s->serial()])) {
                    second[s->serial()] = s->position();
                }
            }
        }
        // One star a step, of which one in ten is dropped at once.
        EXPECT_GE(made, 18);
        // The sweep lasts 0.4 s, which is at most 26 frames and so 26 stars; with a tenth dropped
        // about 23 are expected, and 18 leaves room for chance.
        EXPECT_LE(made, 26);
        int outwards = 0;
        for (const auto& [star, from] : first) {
            const float along = type == Effect_RowBomb::ROW ? from.x - at.x : from.y - at.y;
            const float across = type == Effect_RowBomb::ROW ? from.y - at.y : from.x - at.x;
            // The line reaches 3 units each way with a 1.04 allowance for overshoot. The random
            // start shift only adds, by up to 0.3, so the ranges reach further on the positive
            // side: -3.12 to 3.42 along the line.
            EXPECT_GE(along, -3 * 1.04f);
            EXPECT_LE(along, 3 * 1.04f + 0.3f);
            EXPECT_GE(across, -0.25f);
            EXPECT_LE(across, 0.05f + 0.3f);
            // Near the middle the start shift can hide the side a star was thrown to: one thrown
            // at -0.1 and shifted by 0.25 is seen at 0.15 yet drifts left. Stars that went before
            // moving have no drift to measure.
            if (!second.contains(star) || std::abs(along) < 0.3f)
                continue;
            const Vec3 to = second.at(star);
            const float drift = type == Effect_RowBomb::ROW ? to.x - from.x : to.y - from.y;
            EXPECT_EQ(drift > 0, along > 0);
            EXPECT_GE(std::abs(drift), 0.06f - 1e-5f);
            EXPECT_LE(std::abs(drift), 0.09f + 1e-5f);
            ++outwards;
        }
        // Without a minimum, the drift checks would pass even if no star had been measured.
        EXPECT_GT(outwards, 5);
    }
}

// ---- Effect_StarRadius ---------------------------------------------------------------------------------

TEST_F(Effects, AStarRingSpiralsIntoItsCentreThenTheCentreFadesAndAllGo) {
    SceneObject& o = rt.create("StarRadius_link");
    o.setPosition({0.5f, -0.5f, 0});
    auto& ring = o.add<Effect_StarRadius>();
    // The small star template has to be set before init, as the ring builds its stars from it.
    ring.StarObj = smallStar;
    ring.init();
    const ObjectRef ref(&o);
    float step = ring.step; // the last step's size, kept while the ring lives
    int spiralSteps = 0;
    int fadeSteps = 0;
    float radius = ring.radius;
    float centreAlpha = 0;
    const float start = rt.time();
    while (ref && rt.time() < start + 3) {
        rt.step(DT);
        if (!ref)
            break;
        step = ring.step;
        // The ring does not step every frame, so a smaller radius is what marks a spiral step;
        // frames between steps fall through.
        if (ring.radius < radius) {
            ++spiralSteps;
            radius = ring.radius;
            ASSERT_TRUE(ring.center);
            EXPECT_EQ(ring.center->object().position(), o.position());
            EXPECT_FLOAT_EQ(ring.center->scale(), 0.5f);
            // The first step only creates the stars and a faint centre, so positions and the
            // radius formula for alpha are checked from the second step on.
            if (spiralSteps == 1) {
                EXPECT_FLOAT_EQ(ring.center->alpha(), 0.05f);
                EXPECT_EQ(o.children().size(), 17u)
                    << "sixteen stars and the centre, placed from the next step";
            } else {
                // The centre brightens as the ring closes: at a radius of 0.4 it has alpha 0.2,
                // while each star fades in proportion to the radius.
                EXPECT_FLOAT_EQ(ring.center->alpha(), 0.6f - ring.radius);
                for (int k = 1; k <= Effect_StarRadius::STARS; ++k) {
                    SCOPED_TRACE(k);
                    SceneObject* star = ring.NameTable->getObject("obj_" + std::to_string(k));
                    ASSERT_NE(star, nullptr);
                    // Sixteen stars share a full turn, so neighbours are an eighth of pi apart and
                    // star 5 stands a quarter turn from star 1.
                    const float theta =
                        ring.angle + static_cast<float>(k - 1) * std::numbers::pi_v<float> / 8;
                    EXPECT_NEAR(star->localPosition().x, ring.radius * std::cos(theta), 1e-4f);
                    EXPECT_NEAR(star->localPosition().y, ring.radius * std::sin(theta), 1e-4f);
                    EXPECT_FLOAT_EQ(star->get<Star_Small>()->alpha(), ring.radius / 2.5f);
                    EXPECT_FLOAT_EQ(star->localScale().x, 0.3f);
                }
            }
        } else if (ring.center && ring.center->alpha() < centreAlpha) {
            // The radius no longer shrinks here, so a falling alpha means the centre has begun to
            // fade.
            ++fadeSteps;
            EXPECT_NEAR(ring.center->alpha(), centreAlpha - 0.1f, 1e-6f);
        }
        // Kept for the next frame's comparison; 0 while there is no centre, so its appearance is
        // not taken for a fade.
        centreAlpha = ring.center ? ring.center->alpha() : 0;
    }
    EXPECT_FALSE(ref) << "the ring disposes of itself";
    // The spiral closes when its next step would take it within 0.1 of the centre; the centre then fades from
    // 0.6 minus the last radius, a tenth a step, and the step that takes it below 0.01 ends the ring.
    EXPECT_EQ(spiralSteps, 18);
    // Three fades are seen, because the fourth takes alpha below 0.01 and removes the ring before
    // it can be read. That makes 18 + 4 steps of two frames each, or 44 / 64 = 0.6875 s in all.
    EXPECT_EQ(fadeSteps, 3);
    // The last radius minus one more step must already be within 0.1 of the centre, which is the
    // condition that ended the spiral.
    EXPECT_LE(radius - step, 0.1f);
    // One step every 0.03 s: every second frame here.
    EXPECT_NEAR(rt.time() - start, (18 + 4) * 2 * DT, 2 * DT);
}
