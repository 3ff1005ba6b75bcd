/*
 * Checks how a GameScoreScript turns a number into digit slots: which slots show, which stay
 * empty, and where each one stands. CounterFixture builds the counters and reads them back,
 * shown() as text and offsets() as x positions with the units slot first. Neighbouring digits are
 * 0.5 apart, and the alignment decides where the row lies relative to the counter. The last tests
 * cover ReInit and a tween object of a kind the counter does not know.
 */
#include "display/GameScoreScript.h"

#include "CounterFixture.h"

#include <gtest/gtest.h>

using namespace glint;
using glint::test::CounterFixture;

namespace {

class GameScoreScriptTest : public CounterFixture {};

// The size check must stop the function, since the loop indexes both lists by the length of the
// first.
void expectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "slot " << i;
}

} // namespace

TEST_F(GameScoreScriptTest, LeadingPositionsStayEmptyAndMiddleZerosShow) {
    GameScoreScript& c = counter(6);
    EXPECT_EQ(shown(c), "0");
    struct Step {
        int value;
        const char* shows;
        std::vector<float> at; // units first
    };
    // One counter runs through all the steps, so the order is part of the test: each value must
    // clear what the previous one left. Centred, slot i of n stands at ((n - 1) / 2 - i) * 0.5, so
    // 105 has its units at 0.5 and its hundreds at -0.5.
    const Step steps[] = {
        {7, "7", {0}},
        {105, "105", {0.5f, 0, -0.5f}},
        {45, "45", {0.25f, -0.25f}}, // down: every slot is reset first
        {95, "95", {0.25f, -0.25f}},
        {100, "100", {0.5f, 0, -0.5f}}, // zeros of a growing number
        {100000, "100000", {1.25f, 0.75f, 0.25f, -0.25f, -0.75f, -1.25f}},
        {0, "0", {0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        c.setNumber(s.value);
        EXPECT_EQ(shown(c), s.shows);
        expectNear(offsets(c), s.at);
        EXPECT_EQ(c.crrrentScore, s.value);
        // Placing digits moves them along x only; the height must survive every change, for empty
        // slots too.
        for (const auto& slot : c.NumList)
            EXPECT_EQ(slot->object().position().y, 2);
    }
}

// A float holds 24 bits: above 2^24 it would round the number before its digits are taken.
TEST_F(GameScoreScriptTest, LargeNumbersShowEveryDigit) {
    GameScoreScript& c = counter(10);
    for (const int value : {16777217, 99999999, 1000000001, 2147483647}) {
        c.setNumber(value);
        EXPECT_EQ(shown(c), std::to_string(value));
    }
    GameScoreScript& all = counter(10, true);
    all.setNumber(16777217);
    EXPECT_EQ(shown(all), "0016777217");
}

TEST_F(GameScoreScriptTest, ShowAllKeepsEverySlotWithLeadingZeros) {
    GameScoreScript& c = counter(6, true);
    EXPECT_EQ(shown(c), "000000");
    c.setNumber(25);
    EXPECT_EQ(shown(c), "000025");
    // The row is centred as six digits whatever the value, so 25 has its units at 1.25, not at
    // 0.25 as it would without leading zeros.
    expectNear(offsets(c), {1.25f, 0.75f, 0.25f, -0.25f, -0.75f, -1.25f});
    c.setNumber(7);
    EXPECT_EQ(shown(c), "000007");
}

TEST_F(GameScoreScriptTest, AlignmentPlacesTheDigitsAroundTheCounter) {
    struct Case {
        const char* align;
        int value;
        std::vector<float> at; // units first
    };
    // Left puts the leading digit at 0.25 and grows to the right, so 123 has its units at 1.25.
    // Right puts the units at -0.25 and grows to the left. The five slots do not matter, only the
    // digits shown.
    const Case cases[] = {
        {"left", 123, {1.25f, 0.75f, 0.25f}},
        {"right", 123, {-0.25f, -0.75f, -1.25f}},
        {"center", 123, {0.5f, 0, -0.5f}},
        {"center", 12, {0.25f, -0.25f}},
        {"middle", 1234, {0.75f, 0.25f, -0.25f, -0.75f}}, // any other word centres
        {"left", 5, {0.25f}},
        {"right", 5, {-0.25f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.align) + " " + std::to_string(k.value));
        GameScoreScript& c = counter(5, false, k.align);
        c.setNumber(k.value);
        expectNear(offsets(c), k.at);
    }
}

TEST_F(GameScoreScriptTest, DigitsBeyondTheSlotsAreCutOff) {
    GameScoreScript& c = counter(3);
    c.setNumber(12345);
    // The high digits are the ones lost, as slots are filled from the units up.
    EXPECT_EQ(shown(c), "345");
}

TEST_F(GameScoreScriptTest, ReInitWithoutATweenShowsTheValueAndDisposeTakesTheCounter) {
    GameScoreScript& c = counter(4);
    c.setNumber(900);
    c.ReInit(12);
    EXPECT_EQ(shown(c), "12");
    // The object is fetched before Dispose, as the counter must not be used after it.
    SceneObject& o = c.object();
    c.Dispose();
    EXPECT_TRUE(o.destroyed());
}

TEST_F(GameScoreScriptTest, ATweenOfAnUnknownKindOnlyLogs) {
    const Template& plain = rt.addTemplate({"Plain_link", [](SceneObject& root) { root.add<NumEffect>(); }});
    GameScoreScript& c = counter(4, false, "center", &plain);
    // Capture starts once the counter exists, so the init line counted below comes from the first
    // TweenToNumber and not from building the counter.
    rt.log().startCapture();
    c.TweenToNumber(10, counted(1));
    c.TweenToNumber(10, counted(1));
    EXPECT_TRUE(rt.log().contains("eroor=====init========================="));
    EXPECT_EQ(rt.log().captured().size(), 3u); // the init line once, the change line each time
    rt.step(1);
    EXPECT_EQ(shown(c), "0");
}
