#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace glint;

namespace {

constexpr float NEVER = std::numeric_limits<float>::infinity();

class EveryFrame : public Component {
public:
    void update() override {}
};

// Knows when it acts: every half second of game time.
class HalfSecond : public Component {
public:
    void start() override { next = runtime().time() + 0.5f; }
    void lateUpdate() override {
        if (runtime().time() >= next)
            next += 0.5f;
    }
    double nextDueIn() const override { return next - runtime().time(); }
    float next = 0;
};

// Overrides the update hook below the class that says when it is due, so that one does not speak for it.
class Restless : public HalfSecond {
public:
    void update() override {}
};

} // namespace

TEST(RuntimeDue, NextDueInSaysWhenAFrameHasSomethingToDo) {
    struct Case {
        const char* what;
        std::function<void(Runtime&, SceneObject&)> setUp;
        float expected;
        bool queued = false; // input and posts: due before the frame that takes them in
    };
    const Case cases[] = {
        {"nothing", [](Runtime&, SceneObject&) {}, NEVER},
        {"a wait", [](Runtime& rt, SceneObject& o) { rt.wait(o, 2, [] {}); }, 2},
        {"a wait of an inactive object",
         [](Runtime& rt, SceneObject& o) {
             rt.wait(o, 2, [] {});
             o.setActive(false);
         },
         NEVER},
        {"a running tween", [](Runtime&, SceneObject& o) { Tween::moveX(o, 1, {.time = 5}); }, 0},
        {"a tween in its delay", [](Runtime&, SceneObject& o) { Tween::moveX(o, 1, {.delay = 0.75f}); },
         0.75f},
        {"a component updated every frame", [](Runtime&, SceneObject& o) { o.add<EveryFrame>(); }, 0},
        {"one that is inactive",
         [](Runtime&, SceneObject& o) {
             o.add<EveryFrame>();
             o.setActive(false);
         },
         NEVER},
        {"one that knows when it is due", [](Runtime&, SceneObject& o) { o.add<HalfSecond>(); }, 0.5f},
        {"one that overrides an update below that", [](Runtime&, SceneObject& o) { o.add<Restless>(); }, 0},
        {"a press", [](Runtime& rt, SceneObject&) { rt.pointerDown(1, 1); }, 0, true},
        {"a key", [](Runtime& rt, SceneObject&) { rt.keyDown("escape"); }, 0, true},
        {"a gamepad button", [](Runtime& rt, SceneObject&) { rt.padDown("a"); }, 0, true},
        {"the pointer leaving", [](Runtime& rt, SceneObject&) { rt.pointerLeave(); }, 0, true},
        {"a post", [](Runtime& rt, SceneObject&) { rt.post([] {}); }, 0, true},
    };
    for (const Case& c : cases) {
        Runtime rt;
        SceneObject& o = rt.create("object");
        rt.step();
        c.setUp(rt, o);
        if (!c.queued)
            rt.step(0); // components have joined and started; nothing has run down
        EXPECT_FLOAT_EQ(rt.nextDueIn(), c.expected) << c.what;
    }
}

TEST(RuntimeDue, AComponentMadeSinceTheLastFrameIsDueAtOnce) {
    Runtime rt;
    rt.step();
    rt.create("object").add<HalfSecond>();
    EXPECT_EQ(rt.nextDueIn(), 0);
    rt.step(0);
    EXPECT_FLOAT_EQ(rt.nextDueIn(), 0.5f);
}

// A window that sleeps until the next due time and then steps by the time it slept sees the same
// firings as one that steps every frame.
TEST(RuntimeDue, SteppingOnlyWhenDueGivesTheSameFirings) {
    auto firings = [](bool sleepy) {
        Runtime rt;
        SceneObject& o = rt.create("object");
        std::vector<float> fired;
        std::function<void()> again = [&] {
            fired.push_back(rt.time());
            rt.wait(o, 0.75f, again);
        };
        rt.wait(o, 0.75f, again);
        while (rt.time() < 5) {
            const float dt = sleepy ? std::min(rt.nextDueIn(), 5 - rt.time()) : 1.0f / 64;
            rt.step(dt > 0 ? dt : 1.0f / 64);
        }
        return std::pair(fired, rt.frame());
    };
    const auto [everyFrame, manyFrames] = firings(false);
    const auto [whenDue, fewFrames] = firings(true);
    EXPECT_EQ(everyFrame, whenDue);
    EXPECT_EQ(everyFrame.size(), 6u);
    EXPECT_LT(fewFrames, manyFrames / 10);
}
