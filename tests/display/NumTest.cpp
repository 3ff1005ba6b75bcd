/*
 * Exercises a single digit slot, Num, which shows one of ten pictures or none. Pictures are made
 * on the first show of their digit and then only switched, so child counts reveal what was made
 * and shownDigit what is on view. The show flag given to init decides whether the slot falls back
 * to zero or to blank on Reset.
 */
#include "display/Num.h"
#include "display/DisplayStatics.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include "DigitArt.h"

#include <gtest/gtest.h>

using namespace glint;
using glint::test::shownDigit;

namespace {

struct SlotFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    const Template& slotTemplate = glint::test::addDigitArt(rt);
    SceneObject& counter = rt.create("counter");

    // Goes through a template as the counter does, with the slot placed off the origin so that a
    // picture losing its place would be noticed.
    Num& slot(const std::string& art, bool show) {
        SceneObject& o = rt.instantiate(slotTemplate, &counter);
        o.setPosition({1, 2, 0});
        Num& n = *o.get<Num>();
        n.init(art, show, 0.8f, "", 0);
        return n;
    }
};

} // namespace

TEST_F(SlotFixture, InitShowsZeroOnlyWhenAskedAndEachPictureIsMadeOnItsFirstShow) {
    Num& shown = slot("ScoreNum", true);
    ASSERT_EQ(shown.NumberArray.size(), 10u);
    EXPECT_EQ(shownDigit(shown), 0);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.object().children().size(), 1u) << "only the zero on show is made";
    shown.setNum(3);
    EXPECT_EQ(shown.NumberArray[3]->name(), "ScoreNum_3");
    EXPECT_EQ(shown.NumberArray[3]->parent(), &shown.object());
    EXPECT_EQ(shown.NumberArray[3]->localScale(), (Vec3{0.8f, 0.8f, 0}));
    shown.setNum(0);
    EXPECT_EQ(shown.NumberArray[3]->position().x, 1); // hidden ones keep the slot's x
    shown.setNum(3);
    EXPECT_EQ(shownDigit(shown), 3);
    EXPECT_EQ(shown.object().children().size(), 2u) << "a digit shown again keeps its picture";

    Num& blank = slot("GemNum", false);
    EXPECT_EQ(shownDigit(blank), -1);
    EXPECT_FALSE(blank.visible);
    EXPECT_TRUE(blank.object().children().empty());
    blank.Reset();
    EXPECT_TRUE(blank.object().children().empty()) << "hiding makes nothing";
    // A slot that starts blank makes even its zero late, named from the art and the digit.
    blank.setNum(0);
    EXPECT_EQ(blank.NumberArray[0]->name(), "GemNum_0");
}

TEST_F(SlotFixture, InitSetsTheLayerOnlyWhenOneIsGiven) {
    SceneObject& o = rt.instantiate(slotTemplate, &counter);
    Num& n = *o.get<Num>();
    n.init("ScoreNum", true, 1, "UI", 4);
    // The entry for 5 has no picture until it is shown, so this must come before the look at its
    // renderer. It also shows that the layer given to init reaches pictures made later.
    n.setNum(5);
    EXPECT_EQ(n.NumberArray[5]->get<PictureRenderer>()->sortingLayer, "UI");
    EXPECT_EQ(n.NumberArray[5]->get<PictureRenderer>()->order, 4);
    Num& plain = slot("ScoreNum", true);
    plain.setNum(5);
    EXPECT_EQ(plain.NumberArray[5]->get<PictureRenderer>()->sortingLayer, "Default");
}

TEST_F(SlotFixture, SetNumShowsOneDigitOrNone) {
    Num& n = slot("ScoreNum", true);
    n.setNum(5);
    n.setNum(5);
    EXPECT_EQ(shownDigit(n), 5);
    n.setNum(-1);
    EXPECT_EQ(shownDigit(n), -1);
    EXPECT_FALSE(n.visible);
    // A blank slot and one showing zero both hold 0 here; only visible tells them apart. The
    // setNum(0) that follows must therefore not be skipped as unchanged.
    EXPECT_EQ(n.currentNum, 0);
    n.setNum(0);
    EXPECT_EQ(shownDigit(n), 0);
    EXPECT_TRUE(n.visible);
    n.setNum(12); // not a digit: nothing changes
    EXPECT_EQ(shownDigit(n), 0);
}

TEST_F(SlotFixture, ResetShowsZeroOnlyOnASlotThatShowsIt) {
    Num& zero = slot("ScoreNum", true);
    Num& blank = slot("ScoreNum", false);
    for (Num* n : {&zero, &blank}) {
        // Both slots show a 7 first, so Reset has something to undo and only the init flag can
        // make the results differ.
        n->setNum(7);
        n->Reset();
    }
    EXPECT_EQ(shownDigit(zero), 0);
    EXPECT_TRUE(zero.visible);
    EXPECT_EQ(shownDigit(blank), -1);
    EXPECT_FALSE(blank.visible);
    EXPECT_EQ(blank.currentNum, 0);
}

TEST_F(SlotFixture, AnUnknownArtMakesNoPicturesAndIgnoresDigits) {
    Num& n = slot("Stars", true);
    EXPECT_TRUE(n.NumberArray.empty());
    // With no pictures the array is empty, so every access by digit has to check first: the lookup
    // returns null, and setNum and Reset do nothing.
    EXPECT_EQ(n.getQuoteObj(3), nullptr);
    n.setNum(3);
    n.Reset();
    EXPECT_TRUE(counter.children().back()->children().empty());
}
