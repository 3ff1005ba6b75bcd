#pragma once

#include "display/ChangeTweenNum.h"
#include "display/DisplayStatics.h"
#include "display/GameScoreScript.h"
#include "display/Num.h"
#include "display/SaleTweenNum.h"
#include "runtime/Runtime.h"

#include "DigitArt.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <string>

namespace glint::test {

constexpr float COUNTER_DT = 1.0f / 64; // exact in binary

// A counter as a page holds one: digit slots of the score art, a tween template, an owner that hears
// the callbacks.
struct CounterFixture : ::testing::Test {
    Runtime rt;
    const Template& slotTemplate = addDigitArt(rt);
    const Template& counting =
        rt.addTemplate({"ChangeTweenNum_link", [](SceneObject& root) { root.add<ChangeTweenNum>(); }});
    const Template& pulse =
        rt.addTemplate({"SaleTweenNum_link", [](SceneObject& root) { root.add<SaleTweenNum>(); }});
    SceneObject& owner = rt.create("owner");
    Recorder& heard = owner.add<Recorder>();

    CounterFixture() { ProcessState::reset(); }
    void SetUp() override { rt.step(10.0f - COUNTER_DT); }

    GameScoreScript& counter(int wei, bool showAll = false, const std::string& align = "center",
                             const Template* effect = nullptr) {
        SceneObject& o = rt.create("Num", &owner);
        o.setPosition({1, 2, 0});
        auto& c = o.add<GameScoreScript>();
        c.num = &slotTemplate;
        c.Effect_Link = effect;
        c.Name = "ScoreNum";
        c.wei = wei;
        c.showAll = showAll;
        c.align = align;
        c.init();
        return c;
    }

    // The digits on show, highest slot first, read from where the pictures are.
    static std::string shown(const GameScoreScript& c) {
        std::string out;
        for (auto it = c.NumList.rbegin(); it != c.NumList.rend(); ++it) {
            const int d = shownDigit(**it);
            if (d >= 0)
                out += static_cast<char>('0' + d);
            else if (d < -1)
                out += '?';
        }
        return out;
    }

    // Slot offsets from the counter, units first, of the slots that show a digit.
    static std::vector<float> offsets(const GameScoreScript& c) {
        std::vector<float> out;
        for (const auto& slot : c.NumList)
            if (shownDigit(*slot) >= 0)
                out.push_back(slot->object().position().x - c.object().position().x);
        return out;
    }

    // Steps until `until` on the frame clock and returns what the counter showed after each frame that
    // changed it, with the time.
    std::vector<std::pair<float, std::string>> watch(const GameScoreScript& c, float until) {
        std::vector<std::pair<float, std::string>> out;
        std::string last = shown(c);
        while (rt.time() < until) {
            rt.step(COUNTER_DT);
            if (std::string now = shown(c); now != last) {
                out.emplace_back(rt.time(), now);
                last = now;
            }
        }
        return out;
    }

    std::vector<float> times(const std::string& method) const {
        std::vector<float> out;
        for (const auto& call : heard.calls)
            if (call.method == method)
                out.push_back(call.time);
        return out;
    }

    ParamsPtr counted(int addNum) const {
        return Params::make({{"addNum", addNum},
                             {"callback", "onDone"},
                             {"updateCallback", "onPlain"},
                             {"callbackTarget", &owner}});
    }
};

} // namespace glint::test
