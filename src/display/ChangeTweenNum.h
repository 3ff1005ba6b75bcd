#pragma once

#include "display/NumEffect.h"
#include "runtime/ObjectRef.h"
#include "runtime/Runtime.h"

#include <string>
#include <string_view>

namespace glint {

// The counting tween: adds the pending amount AddScore to the shown value tmp_add at a time, one step per
// DalayTime (chosen from the pending amount when a change comes in), and calls updateCallback on
// CallbackTarget after every step and Callback when the amount has run out.
class ChangeTweenNum : public NumEffect {
public:
    static const MethodTable& methods();
    static constexpr std::string_view NAME = "ChangeTweenNum";

    ChangeTweenNum() { Name = NAME; }

    int AddScore = 0;
    std::string Callback;
    ObjectRef CallbackTarget;
    std::string updateCallback;
    int tmp_add = 5;
    float delay = 0;

    // Keys of Value: "Callback", "updateCallback" (method names), "CallbackTarget" (object).
    void init(Ref<GameScoreScript> Target, int tScore, const ParamsPtr& Value);
    // Keys of Value: "Score" (int, added to the pending amount), "add" (int step, 0 for 5), "delay" (float
    // seconds before counting; the last one given holds when absent).
    void Change(const ParamsPtr& Value);
    void ScoreAddScore();
    void reInit(int initScore);
    void Dispose();

private:
    // The end of the wait before counting.
    void DelayDoHandle();
    Runtime::WaitId delayWait_ = 0;
};

} // namespace glint
