/*
 * Counts a shown number up to a new total. Change adds to the pending amount and starts the frame
 * callback, at once or after a wait; each ScoreAddScore then moves one step from AddScore into
 * score. The call after the last step stops the counting and reports the end.
 */
#include "display/ChangeTweenNum.h"

namespace glint {

namespace {
constexpr int DEFAULT_STEP = 5;
} // namespace

const MethodTable& ChangeTweenNum::methods() {
    static const MethodTable table(nullptr,
                                   {MethodTable::bind<&ChangeTweenNum::ScoreAddScore>("ScoreAddScore")});
    return table;
}

void ChangeTweenNum::init(Ref<GameScoreScript> target, int tScore, const ParamsPtr& Value) {
    NumEffect::init(target, tScore, Value);
    if (Value) {
        Callback = Value->getString("Callback");
        updateCallback = Value->getString("updateCallback");
        CallbackTarget = Value->get("CallbackTarget").asRef();
    }
    AddScore = 0;
    ShowScore();
}

void ChangeTweenNum::Change(const ParamsPtr& Value) {
    const Params empty;
    const Params& v = Value ? *Value : empty;
    // Adding rather than assigning lets a change that arrives during a count extend it.
    AddScore += v.getInt("Score");
    tmp_add = v.getInt("add");
    if (tmp_add == 0)
        tmp_add = DEFAULT_STEP;
    // Larger amounts count faster; the pace stays as it is while the amount runs down.
    if (AddScore <= 29)
        DalayTime = 0.2f;
    else if (AddScore <= 99)
        DalayTime = 0.02f;
    else
        DalayTime = 0.01f;
    // Stops a running count too, so a new delay also holds back what was still pending.
    RemoveEnterFrame();
    // A wait left from an earlier change would restart the count after it has ended and report the end a
    // second time.
    runtime().cancelWait(delayWait_);
    delayWait_ = 0;
    if (v.has("delay"))
        delay = v.getFloat("delay");
    if (delay > 0)
        delayWait_ = runtime().wait(object(), delay, [this] { DelayDoHandle(); });
    else
        onEnterFrame("ScoreAddScore");
}

void ChangeTweenNum::DelayDoHandle() {
    delayWait_ = 0;
    onEnterFrame("ScoreAddScore");
}

void ChangeTweenNum::ScoreAddScore() {
    if (AddScore <= 0) {
        // Counting stops before Callback is called, so a Change made from inside it is not undone.
        RemoveEnterFrame();
        AddScore = 0;
        if (SceneObject* target = CallbackTarget.get(); target && !Callback.empty())
            target->call(Callback);
        return;
    }
    // The last step adds only what is left: 12 in steps of 5 goes 5, 5, 2.
    if (AddScore - tmp_add < 0) {
        score += AddScore;
        AddScore = 0;
    } else {
        score += tmp_add;
        AddScore -= tmp_add;
    }
    ShowScore();
    if (SceneObject* target = CallbackTarget.get(); target && !updateCallback.empty())
        target->call(updateCallback);
}

void ChangeTweenNum::reInit(int initScore) {
    AddScore = 0;
    score = initScore;
    tmp_add = DEFAULT_STEP;
    ShowScore();
}

void ChangeTweenNum::Dispose() {
    // The waiting function holds this object's pointer, so it must not fire after the destruction
    // below.
    runtime().cancelWait(delayWait_);
    delayWait_ = 0;
    Callback.clear();
    CallbackTarget.reset();
    object().destroy();
}

} // namespace glint
