#include "display/BaseEase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace glint {
namespace {

using Curve = float (*)(float, float, float);

// Single values: the awkward inputs (no clamping, angle wrap, expo without end cases) and one mid-curve
// reference per curve, worked out by hand, so a wrong exponent or constant cannot hide behind the
// symmetry checks below.
struct EaseCase {
    const char* name;
    Curve curve;
    float start;
    float end;
    float value;
    float expected;
};

class EaseValueTest : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseValueTest, MatchesReference) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(c.curve(c.start, c.end, c.value), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    BaseEase, EaseValueTest,
    testing::Values(EaseCase{"LinearClampsAbove", BaseEase::linear, 0, 10, 1.5f, 10},
                    EaseCase{"LinearClampsBelow", BaseEase::linear, 0, 10, -0.5f, 0},
                    EaseCase{"LinearOffsetStart", BaseEase::linear, 2, 6, 0.25f, 3},
                    EaseCase{"QuadExtrapolates", BaseEase::easeInQuad, 0, 10, 1.5f, 22.5f},
                    EaseCase{"ClerpForwardThrough360", BaseEase::clerp, 350, 10, 0.5f, 360},
                    EaseCase{"ClerpBackwardThrough0", BaseEase::clerp, 10, 350, 0.5f, 0},
                    EaseCase{"ClerpDirect", BaseEase::clerp, 0, 90, 0.5f, 45},
                    EaseCase{"ClerpHalfTurnGoesDirect", BaseEase::clerp, 0, 180, 0.5f, 90},
                    EaseCase{"ClerpBackHalfTurnGoesDirect", BaseEase::clerp, 180, 0, 0.5f, 90},
                    EaseCase{"ClerpResultNotWrapped", BaseEase::clerp, -170, 170, 0.5f, -180},
                    EaseCase{"SpringStart", BaseEase::spring, 2, -6, 0, 2},
                    EaseCase{"SpringOvershoots", BaseEase::spring, 0, 1, 0.5f, 1.0510158f},
                    EaseCase{"SpringSettles", BaseEase::spring, 0, 1, 1, 1},
                    EaseCase{"SpringClampsAbove", BaseEase::spring, 0, 1, 2, 1},
                    EaseCase{"InQuad", BaseEase::easeInQuad, 0, 1, 0.25f, 0.0625f},
                    EaseCase{"InCubic", BaseEase::easeInCubic, 0, 1, 0.25f, 0.015625f},
                    EaseCase{"InQuart", BaseEase::easeInQuart, 0, 1, 0.25f, 0.00390625f},
                    EaseCase{"InQuint", BaseEase::easeInQuint, 0, 1, 0.25f, 0.0009765625f},
                    EaseCase{"InSine", BaseEase::easeInSine, 0, 1, 0.25f, 0.0761205f},
                    EaseCase{"InExpo", BaseEase::easeInExpo, 0, 1, 0.25f, 0.0055243f},
                    EaseCase{"InCirc", BaseEase::easeInCirc, 0, 1, 0.25f, 0.0317542f},
                    EaseCase{"InBack", BaseEase::easeInBack, 0, 1, 0.25f, -0.0641366f},
                    EaseCase{"InElastic", BaseEase::easeInElastic, 0, 1, 0.25f, -0.0055243f},
                    EaseCase{"InExpoNoStartCase", BaseEase::easeInExpo, 0, 1024, 0, 1},
                    EaseCase{"OutExpoNoEndCase", BaseEase::easeOutExpo, 0, 1024, 1, 1023},
                    EaseCase{"InOutExpoNoStartCase", BaseEase::easeInOutExpo, 0, 1024, 0, 0.5f},
                    EaseCase{"InOutExpoNoEndCase", BaseEase::easeInOutExpo, 0, 1024, 1, 1023.5f},
                    EaseCase{"OutBounceFirstArc", BaseEase::easeOutBounce, 0, 1, 0.2f, 0.3025f},
                    EaseCase{"OutBounceSecondArc", BaseEase::easeOutBounce, 0, 1, 0.5f, 0.765625f},
                    EaseCase{"OutBounceThirdArc", BaseEase::easeOutBounce, 0, 1, 0.75f, 0.9726563f},
                    EaseCase{"OutBounceFourthArc", BaseEase::easeOutBounce, 0, 1, 0.95f, 0.9845313f},
                    EaseCase{"OutBackOvershoots", BaseEase::easeOutBack, 0, 1, 0.5f, 1.0876975f},
                    EaseCase{"InOutBackStrongerOvershoot", BaseEase::easeInOutBack, 0, 1, 0.25f, -0.0996818f},
                    EaseCase{"InOutElasticShortPeriod", BaseEase::easeInOutElastic, 0, 1, 0.25f,
                             -0.0078125f}),
    [](const testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

// The Penner families share a shape: the out curve is the in curve turned half round, and the in-out
// curve is the in curve on the first half and the out curve on the second. Checked on a start above
// the end so a dropped offset or sign shows.
struct EaseFamily {
    const char* name;
    Curve in;
    Curve out;
    Curve inOut;
    float endSlack;       // expo never quite touches its ends: it misses them by 1/1024 of the span
    bool inOutSplitsEven; // back's in-out form uses a larger overshoot than its halves
};

constexpr float kStart = 2;
constexpr float kEnd = -6;
constexpr float kMid = (kStart + kEnd) / 2;

class EaseFamilyTest : public testing::TestWithParam<EaseFamily> {};

TEST_P(EaseFamilyTest, EndsMapToStartAndEnd) {
    const EaseFamily& f = GetParam();
    const float slack = f.endSlack * std::abs(kEnd - kStart) + 1e-5f;
    for (Curve curve : {f.in, f.out, f.inOut}) {
        EXPECT_NEAR(curve(kStart, kEnd, 0), kStart, slack);
        EXPECT_NEAR(curve(kStart, kEnd, 1), kEnd, slack);
    }
}

TEST_P(EaseFamilyTest, OutMirrorsIn) {
    const EaseFamily& f = GetParam();
    for (float v : {0.1f, 0.3f, 0.6f, 0.85f}) {
        EXPECT_NEAR(f.out(kStart, kEnd, v), kStart + kEnd - f.in(kStart, kEnd, 1 - v), 1e-4f) << "v=" << v;
    }
}

TEST_P(EaseFamilyTest, InOutMeetsAtHalf) {
    const EaseFamily& f = GetParam();
    EXPECT_NEAR(f.inOut(kStart, kEnd, 0.5f), kMid, 1e-5f);
    // Also from just inside the first half, so both branches agree on the join. Circ meets it with a
    // vertical tangent, hence the nearest float and the loose bound.
    EXPECT_NEAR(f.inOut(kStart, kEnd, std::nextafter(0.5f, 0.0f)), kMid, 1e-2f);
}

TEST_P(EaseFamilyTest, InOutIsInThenOutAtHalfScale) {
    const EaseFamily& f = GetParam();
    if (!f.inOutSplitsEven) {
        return; // checked by its own reference value above
    }
    for (float v : {0.1f, 0.3f, 0.45f}) {
        EXPECT_NEAR(f.inOut(kStart, kEnd, v), f.in(kStart, kMid, 2 * v), 1e-4f) << "v=" << v;
    }
    for (float v : {0.55f, 0.7f, 0.9f}) {
        EXPECT_NEAR(f.inOut(kStart, kEnd, v), f.out(kMid, kEnd, 2 * v - 1), 1e-4f) << "v=" << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BaseEase, EaseFamilyTest,
    testing::Values(
        EaseFamily{"Quad", BaseEase::easeInQuad, BaseEase::easeOutQuad, BaseEase::easeInOutQuad, 0, true},
        EaseFamily{"Cubic", BaseEase::easeInCubic, BaseEase::easeOutCubic, BaseEase::easeInOutCubic, 0, true},
        EaseFamily{"Quart", BaseEase::easeInQuart, BaseEase::easeOutQuart, BaseEase::easeInOutQuart, 0, true},
        EaseFamily{"Quint", BaseEase::easeInQuint, BaseEase::easeOutQuint, BaseEase::easeInOutQuint, 0, true},
        EaseFamily{"Sine", BaseEase::easeInSine, BaseEase::easeOutSine, BaseEase::easeInOutSine, 0, true},
        EaseFamily{"Expo", BaseEase::easeInExpo, BaseEase::easeOutExpo, BaseEase::easeInOutExpo, 1.0f / 1024,
                   true},
        EaseFamily{"Circ", BaseEase::easeInCirc, BaseEase::easeOutCirc, BaseEase::easeInOutCirc, 0, true},
        EaseFamily{"Bounce", BaseEase::easeInBounce, BaseEase::easeOutBounce, BaseEase::easeInOutBounce, 0,
                   true},
        EaseFamily{"Back", BaseEase::easeInBack, BaseEase::easeOutBack, BaseEase::easeInOutBack, 0, false},
        EaseFamily{"Elastic", BaseEase::easeInElastic, BaseEase::easeOutElastic, BaseEase::easeInOutElastic,
                   0, true}),
    [](const testing::TestParamInfo<EaseFamily>& info) { return std::string(info.param.name); });

TEST(BaseEaseTest, ElasticLandsExactlyOnItsEnds) {
    for (Curve curve : {BaseEase::easeInElastic, BaseEase::easeOutElastic, BaseEase::easeInOutElastic}) {
        EXPECT_EQ(curve(0.3f, 0.7f, 0), 0.3f);
        EXPECT_EQ(curve(0.3f, 0.7f, 1), 0.7f);
    }
}

TEST(BaseEaseTest, PunchIsZeroAtEndsAndScalesWithAmplitude) {
    EXPECT_EQ(BaseEase::punch(1, 0), 0);
    EXPECT_EQ(BaseEase::punch(1, 1), 0);
    EXPECT_NEAR(BaseEase::punch(2, 0.25f), -0.3061862f, 1e-5f);
    EXPECT_NEAR(BaseEase::punch(-4, 0.25f), 0.6123724f, 1e-5f);
}

} // namespace
} // namespace glint
