/*
 * Animates the position and local scale of scene objects. The Tween functions reach the runner
 * through the object's runtime and queue an entry there; step() then advances the entries, turns
 * elapsed time into a fraction from 0 to 1, bends it with the easing curve and writes the result
 * to the object. An object has at most one tween for each of x, y and scale, as a new one replaces
 * the old. Entries refer to objects by handle, so those whose object has gone are dropped at the
 * next step.
 */
#include "runtime/Tween.h"

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace glint {

namespace {

// Strength of the overshoot in the back curves: easeInBack(0.5) is about -0.088 and
// easeOutBack(0.5) about 1.088, so eased values can leave the range 0 to 1.
constexpr float BACK = 1.70158f;

float linear(float t) {
    return t;
}
float easeInQuad(float t) {
    return t * t;
}
float easeOutQuad(float t) {
    return t * (2 - t);
}
float easeInOutQuad(float t) {
    return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
}
float easeInCubic(float t) {
    return t * t * t;
}
float easeOutCubic(float t) {
    const float u = t - 1;
    return u * u * u + 1;
}
float easeInExpo(float t) {
    // The power alone would give 2^-10, about 0.001, at t = 0; the test makes the start exact.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float easeOutExpo(float t) {
    // Without the test the curve would end near 0.999 and leave the object just short of its
    // target.
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float easeInBack(float t) {
    return t * t * ((BACK + 1) * t - BACK);
}
float easeOutBack(float t) {
    const float u = t - 1;
    return u * u * ((BACK + 1) * u + BACK) + 1;
}
// Four parabolas that meet at the value 1. k is 2.75 squared, so the first reaches 1 at t =
// 1/2.75; the second dips to 0.75 and is back at 1 at t = 2/2.75, and the later dips are
// shallower.
float easeOutBounce(float t) {
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f)
        return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}
float easeOutElastic(float t) {
    // The formula gives about 1.0005 at t = 1, so both ends are pinned to exact values.
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    constexpr float p = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * 2 * std::numbers::pi_v<float> / p) + 1;
}
float easeOutSine(float t) {
    return std::sin(t * std::numbers::pi_v<float> / 2);
}
float easeInOutSine(float t) {
    return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
}

struct Curve {
    std::string_view name;
    float (*fn)(float);
};
constexpr Curve CURVES[] = {
    {"linear", linear},
    {"easeInQuad", easeInQuad},
    {"easeOutQuad", easeOutQuad},
    {"easeInOutQuad", easeInOutQuad},
    {"easeInCubic", easeInCubic},
    {"easeOutCubic", easeOutCubic},
    {"easeInExpo", easeInExpo},
    {"easeOutExpo", easeOutExpo},
    {"easeInBack", easeInBack},
    {"easeOutBack", easeOutBack},
    {"easeOutBounce", easeOutBounce},
    {"easeOutElastic", easeOutElastic},
    {"easeOutSine", easeOutSine},
    {"easeInOutSine", easeInOutSine},
};

// An empty name selects the default, easeOutExpo. An unknown one gives null, so that callers can
// tell a misspelling from no choice.
float (*curveNamed(std::string_view name))(float) {
    if (name.empty())
        return easeOutExpo;
    for (const Curve& c : CURVES)
        if (c.name == name)
            return c.fn;
    return nullptr;
}

Runtime& runtimeOf(SceneObject& object) {
    return object.runtime();
}

using Property = Tween::Property;

// Kinds that write the same value share a property, which is what makes them replace each other in
// add().
Property propertyOf(TweenRunner::Kind kind) {
    switch (kind) {
    case TweenRunner::Kind::MoveX:
        return Property::X;
    case TweenRunner::Kind::MoveY:
        return Property::Y;
    case TweenRunner::Kind::ScaleTo:
    case TweenRunner::Kind::ScaleFrom:
    case TweenRunner::Kind::Shake:
        break;
    }
    return Property::Scale;
}

} // namespace

// Falls back to easeOutExpo for an unknown name without the warning that add() logs.
float Tween::ease(std::string_view name, float t) {
    auto* fn = curveNamed(name);
    return (fn ? fn : easeOutExpo)(t);
}

void Tween::moveX(SceneObject& o, float x, TweenArgs a) {
    runtimeOf(o).tweens().add(o, TweenRunner::Kind::MoveX, {x, 0, 0}, std::move(a));
}
void Tween::moveY(SceneObject& o, float y, TweenArgs a) {
    runtimeOf(o).tweens().add(o, TweenRunner::Kind::MoveY, {0, y, 0}, std::move(a));
}
void Tween::scaleTo(SceneObject& o, Vec3 s, TweenArgs a) {
    runtimeOf(o).tweens().add(o, TweenRunner::Kind::ScaleTo, s, std::move(a));
}
void Tween::scaleFrom(SceneObject& o, Vec3 s, TweenArgs a) {
    runtimeOf(o).tweens().add(o, TweenRunner::Kind::ScaleFrom, s, std::move(a));
}
void Tween::shakeScale(SceneObject& o, Vec3 amount, TweenArgs a) {
    runtimeOf(o).tweens().add(o, TweenRunner::Kind::Shake, amount, std::move(a));
}
void Tween::stop(SceneObject& o) {
    runtimeOf(o).tweens().stop(o);
}
int Tween::count(const SceneObject& o) {
    return o.runtime().tweens().count(o);
}
bool Tween::running(const SceneObject& o, Property property) {
    return o.runtime().tweens().running(o, property);
}

void TweenRunner::add(SceneObject& object, Kind kind, Vec3 value, TweenArgs args) {
    Running tween{
        .object = ObjectRef(&object), .kind = kind, .from = {}, .to = value, .args = std::move(args)};
    // A shake that has begun first puts back the scale it started from; otherwise the new tween
    // would take a random jittered scale as its starting point. Other kinds leave the object where
    // they had brought it.
    std::erase_if(tweens_, [&](const Running& running) {
        if (running.object != tween.object || propertyOf(running.kind) != propertyOf(kind))
            return false;
        if (running.kind == Kind::Shake && running.begun)
            object.setLocalScale(running.from);
        return true;
    });
    tween.curve = curveNamed(tween.args.ease);
    if (!tween.curve) {
        object.runtime().log().warning("tween: unknown easing \"" + tween.args.ease +
                                       "\", using easeOutExpo");
        tween.curve = easeOutExpo;
    }
    if (kind == Kind::ScaleFrom) {
        // "From" tweens jump to the given value now and run back to where the object is.
        tween.from = value;
        // Read after the removal above, so that a cancelled shake has already restored the scale.
        // Setting begun keeps step() from treating the start as still to be read, and the jump
        // shows at once even when there is a delay.
        tween.to = object.localScale();
        tween.begun = true;
        object.setLocalScale(value);
    }
    tweens_.push_back(std::move(tween));
}

// No completion is called, and the object keeps the values of its last step, even in the middle of
// a shake.
void TweenRunner::stop(const SceneObject& object) {
    const ObjectRef ref(&object);
    std::erase_if(tweens_, [&](const Running& t) { return t.object == ref; });
}

int TweenRunner::count(const SceneObject& object) const {
    const ObjectRef ref(&object);
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [&](const Running& t) { return t.object == ref; }));
}

bool TweenRunner::running(const SceneObject& object, Property property) const {
    const ObjectRef ref(&object);
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Running& t) { return t.object == ref && propertyOf(t.kind) == property; });
}

void TweenRunner::apply(Runtime& runtime, SceneObject& object, const Running& tw, float t) {
    const float e = tw.curve(t);
    auto lerp = [e](float a, float b) { return a + (b - a) * e; };
    switch (tw.kind) {
    case Kind::MoveX: {
        // Moves are in world units. The position is read afresh at each step and only x replaced,
        // so a moveY can run alongside.
        Vec3 p = object.position();
        p.x = lerp(tw.from.x, tw.to.x);
        object.setPosition(p);
        break;
    }
    case Kind::MoveY: {
        Vec3 p = object.position();
        p.y = lerp(tw.from.y, tw.to.y);
        object.setPosition(p);
        break;
    }
    case Kind::ScaleTo:
    case Kind::ScaleFrom:
        object.setLocalScale({lerp(tw.from.x, tw.to.x), lerp(tw.from.y, tw.to.y), lerp(tw.from.z, tw.to.z)});
        break;
    case Kind::Shake: {
        if (t >= 1) {
            object.setLocalScale(tw.from);
            break;
        }
        // For a shake, tw.to holds the amplitude and the easing plays no part. The jitter fades
        // linearly: with an amount of 0.2 and t = 0.75, left is 0.25 and the scale strays by at
        // most 0.05.
        const float left = 1 - t;
        Random& r = runtime.visualRandom();
        auto jitter = [&](float amount) { return r.rangeFloat(-amount, amount) * left; };
        object.setLocalScale(
            {tw.from.x + jitter(tw.to.x), tw.from.y + jitter(tw.to.y), tw.from.z + jitter(tw.to.z)});
        break;
    }
    }
}

void TweenRunner::step(Runtime& runtime, float dt) {
    // Completions may start new tweens; those wait for the next frame.
    const std::size_t count = tweens_.size();
    std::vector<std::size_t> finished;
    for (std::size_t i = 0; i < count; ++i) {
        Running& tw = tweens_[i];
        SceneObject* object = tw.object.get();
        if (!object) {
            finished.push_back(i);
            continue;
        }
        // A tween pauses while its object is inactive: elapsed does not grow, so it resumes where
        // it stopped.
        if (!object->activeInHierarchy())
            continue;
        tw.elapsed += dt;
        if (tw.elapsed < tw.args.delay)
            continue;
        // The start is read once the delay is over, so changes made to the object while it waited
        // are taken into account.
        if (!tw.begun) {
            tw.begun = true;
            const Vec3 p = object->position();
            switch (tw.kind) {
            case Kind::MoveX:
            case Kind::MoveY:
                tw.from = p;
                break;
            case Kind::ScaleTo:
            case Kind::Shake:
                tw.from = object->localScale();
                break;
            case Kind::ScaleFrom:
                break;
            }
        }
        // A time of zero or less finishes at once and avoids a division by zero. With delay 0.5,
        // time 2 and elapsed 1.5, t is 0.5.
        const float t = tw.args.time > 0 ? std::min(1.0f, (tw.elapsed - tw.args.delay) / tw.args.time) : 1.0f;
        apply(runtime, *object, tw, t);
        if (t >= 1)
            finished.push_back(i);
    }
    if (finished.empty())
        return;
    // Take the finished tweens out before calling back, so a completion sees a consistent list.
    std::vector<Running> done;
    // The indexes ascend, so erasing from the back keeps the remaining ones valid. This fills done
    // in reverse, and the loop below walks it backwards to call completions in list order.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        done.push_back(std::move(tweens_[*it]));
        tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        // Looked up again because an earlier completion may have destroyed the object.
        SceneObject* object = it->object.get();
        if (!object || it->args.onComplete.empty())
            continue;
        // An empty completeTarget stands for the animated object itself; one that was set but no
        // longer resolves gets no call.
        const bool ownTarget = it->args.completeTarget == ObjectRef();
        SceneObject* target = ownTarget ? object : it->args.completeTarget.get();
        if (target)
            target->call(it->args.onComplete, it->args.completeParams);
    }
}

// Seconds until step() has something to change: 0 once a tween on an active object is past its
// delay, otherwise the shortest delay left, and infinity when none is waiting. Paused tweens are
// left out, since their time does not advance.
double TweenRunner::nextDueIn() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const Running& tw : tweens_) {
        const SceneObject* object = tw.object.get();
        if (!object || !object->activeInHierarchy())
            continue;
        if (tw.elapsed >= tw.args.delay)
            return 0;
        soonest = std::min(soonest, static_cast<double>(tw.args.delay - tw.elapsed));
    }
    return soonest;
}

} // namespace glint
