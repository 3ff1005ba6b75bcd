#pragma once

#include "runtime/ObjectRef.h"
#include "runtime/Value.h"
#include "runtime/Vec3.h"

#include <string>
#include <string_view>
#include <vector>

namespace glint {

class SceneObject;
class Runtime;

// How a tween runs and what it calls when it ends. The completion is a call by name on `completeTarget`
// (the tweened object when empty) with `completeParams`.
struct TweenArgs {
    float time = 1;
    float delay = 0;
    std::string ease; // "easeOutBack", "easeInBack", "linear", ...; ease-out exponential when empty
    ObjectRef completeTarget;
    std::string onComplete;
    Value completeParams;
};

// The tweening library. Tweens belong to the object they move: they pause while it is inactive and end
// with it, without their completion. A completion given a target goes nowhere once that target is
// destroyed. Positions are world units; a tween's start value is read when its delay has run out.
//
// One tween per property: a new tween of an object's x, y or scale (a scale, scale-from or shake) ends
// the running tween of that property of that object at once, without its completion; a shake cut short
// puts the scale back where it found it. The last one asked for wins.
class Tween {
public:
    static void moveX(SceneObject& object, float x, TweenArgs args);
    static void moveY(SceneObject& object, float y, TweenArgs args);
    static void scaleTo(SceneObject& object, Vec3 scale, TweenArgs args);
    // Sets the scale to `scale` at once and tweens back to the scale the object had.
    static void scaleFrom(SceneObject& object, Vec3 scale, TweenArgs args);
    // Shakes the scale by up to `amount`, less and less, and leaves it as it was.
    static void shakeScale(SceneObject& object, Vec3 amount, TweenArgs args);
    // Ends the object's tweens without their completions.
    static void stop(SceneObject& object);
    static int count(const SceneObject& object);
    enum class Property { X, Y, Scale };
    // Whether a tween of that property of the object is running or waiting out its delay.
    static bool running(const SceneObject& object, Property property);

    // The curve named `name` at t in [0, 1]; unknown names log once and fall back to ease-out exponential.
    static float ease(std::string_view name, float t);
};

// The run time's list of running tweens, stepped once a frame after the late updates.
class TweenRunner {
public:
    enum class Kind { MoveX, MoveY, ScaleTo, ScaleFrom, Shake };

    void add(SceneObject& object, Kind kind, Vec3 value, TweenArgs args);
    void stop(const SceneObject& object);
    int count(const SceneObject& object) const;
    bool running(const SceneObject& object, Tween::Property property) const;
    std::size_t size() const { return tweens_.size(); }
    void step(Runtime& runtime, float dt);
    // 0 while a tween of an active object runs; the time until the first delay runs out otherwise.
    double nextDueIn() const;

private:
    struct Running {
        ObjectRef object;
        Kind kind;
        Vec3 from;
        Vec3 to;
        float elapsed = 0;
        bool begun = false;
        TweenArgs args;
        float (*curve)(float) = nullptr;
    };
    static void apply(Runtime& runtime, SceneObject& object, const Running& tween, float t);
    std::vector<Running> tweens_;
};

} // namespace glint
