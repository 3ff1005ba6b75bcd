#pragma once

namespace glint {

// Stateless easing curves for animation code that drives its own progress. Every curve but punch takes
// (start, end, value) with value the progress, 0 at the start and 1 at the end. Only linear and spring
// clamp value; the others extrapolate outside [0, 1].
class BaseEase {
public:
    BaseEase() = delete;

    static float linear(float start, float end, float value);
    // Angles in degrees, turning the shorter way round; neither the inputs nor the result are wrapped.
    static float clerp(float start, float end, float value);
    // Overshoots the end and settles on it at value 1.
    static float spring(float start, float end, float value);

    static float easeInQuad(float start, float end, float value);
    static float easeOutQuad(float start, float end, float value);
    static float easeInOutQuad(float start, float end, float value);

    static float easeInCubic(float start, float end, float value);
    static float easeOutCubic(float start, float end, float value);
    static float easeInOutCubic(float start, float end, float value);

    static float easeInQuart(float start, float end, float value);
    static float easeOutQuart(float start, float end, float value);
    static float easeInOutQuart(float start, float end, float value);

    static float easeInQuint(float start, float end, float value);
    static float easeOutQuint(float start, float end, float value);
    static float easeInOutQuint(float start, float end, float value);

    static float easeInSine(float start, float end, float value);
    static float easeOutSine(float start, float end, float value);
    static float easeInOutSine(float start, float end, float value);

    // No special case at the ends: easeInExpo starts at start + (end - start) / 1024 and easeOutExpo
    // stops short of end by the same amount.
    static float easeInExpo(float start, float end, float value);
    static float easeOutExpo(float start, float end, float value);
    static float easeInOutExpo(float start, float end, float value);

    static float easeInCirc(float start, float end, float value);
    static float easeOutCirc(float start, float end, float value);
    static float easeInOutCirc(float start, float end, float value);

    static float easeInBounce(float start, float end, float value);
    static float easeOutBounce(float start, float end, float value);
    static float easeInOutBounce(float start, float end, float value);

    static float easeInBack(float start, float end, float value);
    static float easeOutBack(float start, float end, float value);
    static float easeInOutBack(float start, float end, float value);

    // Period 0.3 in all three forms; exactly start at value 0 and exactly end at value 1.
    static float easeInElastic(float start, float end, float value);
    static float easeOutElastic(float start, float end, float value);
    static float easeInOutElastic(float start, float end, float value);

    // A decaying shake around 0, meant to be added to a rest value; 0 at value 0 and 1.
    static float punch(float amplitude, float value);
};

} // namespace glint
