/*
 * Maps animation progress to a value between two ends. Apart from punch, the curves work on the
 * distance from start to end and add start back last, so a falling range works as well as a rising
 * one. Except for the sine, the in-out forms double the progress and join two half-size pieces in
 * the middle. Nothing is kept between calls: the caller owns the clock and decides when the
 * animation is over.
 */
#include "display/BaseEase.h"

#include <cmath>
#include <numbers>

namespace glint {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float backOvershoot = 1.70158f;
// The in-out back curve overshoots on both halves, so it needs a larger constant to look as strong.
constexpr float backOvershootInOut = backOvershoot * 1.525f;
constexpr float elasticPeriod = 0.3f;
// A quarter-period shift puts the sine at its peak where the envelope reaches 1, so the curve lands on the
// full change instead of on zero.
constexpr float elasticShift = elasticPeriod / 4.0f;

// A NaN fails both comparisons and comes back unchanged.
float clamp01(float v) {
    if (v < 0.0f) {
        return 0.0f;
    }
    if (v > 1.0f) {
        return 1.0f;
    }
    return v;
}

// At t = 0 the wave is sin(-pi/2) = -1, which the elastic curves rely on to meet their ends; at t
// = 1 it is 0.5, not zero.
float elasticWave(float t) {
    return std::sin((t - elasticShift) * (2.0f * pi) / elasticPeriod);
}

} // namespace

float BaseEase::linear(float start, float end, float value) {
    return start + (end - start) * clamp01(value);
}

// From 350 to 10 the difference is -340, so the turn is 360 - 350 + 10 = 20 degrees forward and
// ends at 370. From 10 to 350 it runs back to -10. A difference of exactly 180 is taken directly.
float BaseEase::clerp(float start, float end, float value) {
    const float d = end - start;
    if (d < -180.0f) {
        return start + (360.0f - start + end) * value;
    }
    if (d > 180.0f) {
        return start - (360.0f - end + start) * value;
    }
    return start + d * value;
}

float BaseEase::spring(float start, float end, float value) {
    // The clamp also keeps 1 - v from going negative, where the power of 2.2 would give NaN. At v
    // = 1 the sine term vanishes and the last factor is 1, so the result is the end.
    const float v = clamp01(value);
    const float r = (std::sin(v * pi * (0.2f + 2.5f * v * v * v)) * std::pow(1.0f - v, 2.2f) + v) *
                    (1.0f + 1.2f * (1.0f - v));
    return start + (end - start) * r;
}

float BaseEase::easeInQuad(float start, float end, float value) {
    const float c = end - start;
    return c * value * value + start;
}

float BaseEase::easeOutQuad(float start, float end, float value) {
    const float c = end - start;
    // The parabola peaks at value 1, so the motion slows to a stop there; halfway it has covered
    // 0.75 of the distance.
    return -c * value * (value - 2.0f) + start;
}

float BaseEase::easeInOutQuad(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * t * t + start;
    }
    // The second half runs t from 0 to 1: the bracket goes from -1 to -2, giving c / 2 and then c,
    // so the halves meet.
    t -= 1.0f;
    return -c / 2.0f * (t * (t - 2.0f) - 1.0f) + start;
}

float BaseEase::easeInCubic(float start, float end, float value) {
    const float c = end - start;
    return c * value * value * value + start;
}

float BaseEase::easeOutCubic(float start, float end, float value) {
    const float c = end - start;
    // Running t from -1 to 0 turns the ease-in curve round; halfway, -0.125 + 1 gives 0.875 of the
    // distance.
    const float t = value - 1.0f;
    return c * (t * t * t + 1.0f) + start;
}

float BaseEase::easeInOutCubic(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * t * t * t + start;
    }
    // With t now from -1 to 0, the sum below goes from 1 to 2, so this half continues from c / 2
    // to c.
    t -= 2.0f;
    return c / 2.0f * (t * t * t + 2.0f) + start;
}

float BaseEase::easeInQuart(float start, float end, float value) {
    const float c = end - start;
    return c * value * value * value * value + start;
}

float BaseEase::easeOutQuart(float start, float end, float value) {
    const float c = end - start;
    const float t = value - 1.0f;
    // An even power loses the sign of t, so the curve is negated here, unlike the cubic and
    // quintic forms: 0 at t = -1 and c at t = 0.
    return -c * (t * t * t * t - 1.0f) + start;
}

float BaseEase::easeInOutQuart(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * t * t * t * t + start;
    }
    t -= 2.0f;
    return -c / 2.0f * (t * t * t * t - 2.0f) + start;
}

float BaseEase::easeInQuint(float start, float end, float value) {
    const float c = end - start;
    return c * value * value * value * value * value + start;
}

float BaseEase::easeOutQuint(float start, float end, float value) {
    const float c = end - start;
    const float t = value - 1.0f;
    return c * (t * t * t * t * t + 1.0f) + start;
}

float BaseEase::easeInOutQuint(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * t * t * t * t * t + start;
    }
    t -= 2.0f;
    return c / 2.0f * (t * t * t * t * t + 2.0f) + start;
}

float BaseEase::easeInSine(float start, float end, float value) {
    const float c = end - start;
    // The cosine falls from 1 to 0, so adding c makes the offset rise from 0 to c.
    return -c * std::cos(value * (pi / 2.0f)) + c + start;
}

float BaseEase::easeOutSine(float start, float end, float value) {
    const float c = end - start;
    return c * std::sin(value * (pi / 2.0f)) + start;
}

float BaseEase::easeInOutSine(float start, float end, float value) {
    const float c = end - start;
    // The cosine runs from 1 to -1 over the whole range, so one expression covers both halves.
    return -c / 2.0f * (std::cos(pi * value) - 1.0f) + start;
}

float BaseEase::easeInExpo(float start, float end, float value) {
    const float c = end - start;
    return c * std::exp2(10.0f * (value - 1.0f)) + start;
}

float BaseEase::easeOutExpo(float start, float end, float value) {
    const float c = end - start;
    return c * (1.0f - std::exp2(-10.0f * value)) + start;
}

// The halves meet at c / 2, but the ends are not exact: the curve starts c / 2048 above start and
// stops the same amount short of end.
float BaseEase::easeInOutExpo(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * std::exp2(10.0f * (t - 1.0f)) + start;
    }
    t -= 1.0f;
    return c / 2.0f * (2.0f - std::exp2(-10.0f * t)) + start;
}

// A value above 1 makes the root's argument negative and the result NaN, so the caller must limit
// the progress.
float BaseEase::easeInCirc(float start, float end, float value) {
    const float c = end - start;
    return -c * (std::sqrt(1.0f - value * value) - 1.0f) + start;
}

float BaseEase::easeOutCirc(float start, float end, float value) {
    const float c = end - start;
    // Here t is the distance from the end, so it is a value below 0 that gives NaN, while a small
    // overrun past 1 does not.
    const float t = value - 1.0f;
    return c * std::sqrt(1.0f - t * t) + start;
}

float BaseEase::easeInOutCirc(float start, float end, float value) {
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return -c / 2.0f * (std::sqrt(1.0f - t * t) - 1.0f) + start;
    }
    t -= 2.0f;
    return c / 2.0f * (std::sqrt(1.0f - t * t) + 1.0f) + start;
}

// The out-bounce played backwards: at value 0 it gives c - c = 0, and at value 1 it gives c - 0 =
// c.
float BaseEase::easeInBounce(float start, float end, float value) {
    const float c = end - start;
    return c - easeOutBounce(0.0f, c, 1.0f - value) + start;
}

float BaseEase::easeOutBounce(float start, float end, float value) {
    // This is 2.75 squared, so the first parabola reaches exactly 1 at value 1 / 2.75. Each later
    // arc is centred on its own span and its constant is the low point: the second dips to 0.75 at
    // 1.5 / 2.75 and is back at 1 on both edges, since k * (0.5 / 2.75)^2 = 0.25. Changing one
    // number opens a jump between arcs.
    constexpr float k = 7.5625f;
    const float c = end - start;
    float r = 0.0f;
    if (value < 1.0f / 2.75f) {
        r = k * value * value;
    } else if (value < 2.0f / 2.75f) {
        const float t = value - 1.5f / 2.75f;
        r = k * t * t + 0.75f;
    } else if (value < 2.5f / 2.75f) {
        const float t = value - 2.25f / 2.75f;
        r = k * t * t + 0.9375f;
    } else {
        const float t = value - 2.625f / 2.75f;
        r = k * t * t + 0.984375f;
    }
    return c * r + start;
}

float BaseEase::easeInOutBounce(float start, float end, float value) {
    const float c = end - start;
    if (value < 0.5f) {
        // The inner calls start from 0 so that only the distance is halved; start is added once,
        // outside.
        return easeInBounce(0.0f, c, value * 2.0f) * 0.5f + start;
    }
    return easeOutBounce(0.0f, c, value * 2.0f - 1.0f) * 0.5f + c * 0.5f + start;
}

float BaseEase::easeInBack(float start, float end, float value) {
    constexpr float s = backOvershoot;
    const float c = end - start;
    // The last factor is negative until value is about 0.63, so the curve first backs away from
    // start, by about a tenth of the distance at value 0.42.
    return c * value * value * ((s + 1.0f) * value - s) + start;
}

float BaseEase::easeOutBack(float start, float end, float value) {
    constexpr float s = backOvershoot;
    const float c = end - start;
    const float t = value - 1.0f;
    // The mirror of easeInBack: it passes the end by about a tenth of the distance near value 0.58
    // and returns to it.
    return c * (t * t * ((s + 1.0f) * t + s) + 1.0f) + start;
}

float BaseEase::easeInOutBack(float start, float end, float value) {
    constexpr float s = backOvershootInOut;
    const float c = end - start;
    float t = value * 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * (t * t * ((s + 1.0f) * t - s)) + start;
    }
    // At the joint t is -1 and the bracket is -(s + 1) + s + 2 = 1, which matches the c / 2
    // reached by the first half.
    t -= 2.0f;
    return c / 2.0f * (t * t * ((s + 1.0f) * t + s) + 2.0f) + start;
}

// The elastic curves return the ends exactly rather than trusting the sine to cancel, so a finished
// animation lands precisely on its target.
float BaseEase::easeInElastic(float start, float end, float value) {
    const float c = end - start;
    if (value == 0.0f) {
        return start;
    }
    if (value == 1.0f) {
        return end;
    }
    // With t from -1 to 0 the envelope grows from 1/1024 to 1, so the swings widen towards the
    // end.
    const float t = value - 1.0f;
    return -(c * std::exp2(10.0f * t) * elasticWave(t)) + start;
}

float BaseEase::easeOutElastic(float start, float end, float value) {
    const float c = end - start;
    if (value == 0.0f) {
        return start;
    }
    if (value == 1.0f) {
        return end;
    }
    // Near value 0 the wave is -1 and cancels c. At value 1 this formula would land c / 2048 past
    // end, which the early return avoids.
    return c * std::exp2(-10.0f * value) * elasticWave(value) + c + start;
}

float BaseEase::easeInOutElastic(float start, float end, float value) {
    const float c = end - start;
    if (value == 0.0f) {
        return start;
    }
    if (value == 1.0f) {
        return end;
    }
    // At t = 0 both branches give c / 2 + start, so the halves join without a jump.
    const float t = value * 2.0f - 1.0f;
    if (t < 0.0f) {
        return -0.5f * (c * std::exp2(10.0f * t) * elasticWave(t)) + start;
    }
    return c * std::exp2(-10.0f * t) * elasticWave(t) * 0.5f + c + start;
}

float BaseEase::punch(float amplitude, float value) {
    // At value 1 the sine is about 0.87 and the envelope 1/1024, so without this test a small
    // offset would remain after the shake.
    if (value == 0.0f || value == 1.0f) {
        return 0.0f;
    }
    return amplitude * std::exp2(-10.0f * value) * std::sin(value * (2.0f * pi) / elasticPeriod);
}

} // namespace glint
