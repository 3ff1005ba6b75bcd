/*
 * Runs one timed job that calls methods by name on a target. The Start methods fill the same
 * fields through begin and differ in loopType: 1 repeats, 3 fires once, 2 reports progress each
 * frame and then calls a completion method. lateUpdate measures from LastTime, where 0 means the
 * current span has not been stamped, and nextDueIn says when the next step is needed. begin leaves
 * LastTime alone, so ClearInterval must come before a restart or the new span would count from the
 * old start.
 */
#include "display/IntervalTimer.h"

#include "runtime/Runtime.h"

#include <algorithm>
#include <limits>

namespace glint {

int IntervalTimer::ID = 0;

IntervalTimer::IntervalTimer() {
    ++ID;
}

double IntervalTimer::now() const {
    return runtime().time();
}

void IntervalTimer::StartIntervalLoop(const std::string& OnUpdate, ParamsPtr OnUpdatePara, ObjectRef Target,
                                      float time, float delay) {
    begin(1, OnUpdate, std::move(OnUpdatePara), Target, time, delay);
}

void IntervalTimer::StartIntervalOneTime(const std::string& OnComplete, ParamsPtr OnCompletePara,
                                         ObjectRef Target, float time, float delay) {
    begin(3, OnComplete, std::move(OnCompletePara), Target, time, delay);
}

void IntervalTimer::StartIntervalLoopInTimer(const std::string& OnUpdate, ParamsPtr OnUpdatePara,
                                             ObjectRef Target, const std::string& OnComplete,
                                             ParamsPtr OnCompletePara, float Limittime, float delay) {
    begin(2, OnUpdate, std::move(OnUpdatePara), Target, Limittime, delay);
    completeHandle = OnComplete;
    // Without parameters of its own, the completion call shares the update's object and sees the
    // last "Percent" written there.
    completePara = OnCompletePara ? std::move(OnCompletePara) : updatePara;
}

void IntervalTimer::begin(float kind, const std::string& handle, ParamsPtr para, ObjectRef target, float time,
                          float delay) {
    loopType = kind;
    updateHandle = handle;
    updatePara = std::move(para);
    updatetarget = target;
    timeValue = time;
    DelayTime = delay;
    Running = true;
}

void IntervalTimer::PauseTimer() {
    // A second pause is ignored, so PauseTimes keeps the moment the first one began.
    if (Running && !Pause) {
        PauseTimes = now();
        Pause = true;
    }
}

void IntervalTimer::ResumeTimer() {
    if (Pause) {
        Pause = false;
        // Moves the start forward by the length of the pause: started at 10 and paused from 12 to
        // 15, it becomes 13, and the 2 seconds already run still count.
        LastTime += now() - PauseTimes;
    }
}

void IntervalTimer::UpdateTimeValue(float t) {
    if (Running)
        timeValue = t;
}

void IntervalTimer::ChangeCompletePara(const std::string& Key, Value value) {
    // Edits updatePara, which a one-time timer passes when it fires; it must have been given at
    // the start.
    updatePara->remove(Key);
    updatePara->set(Key, std::move(value));
}

Value IntervalTimer::GetCompleteParavalue(const std::string& Key) const {
    return updatePara->get(Key);
}

float IntervalTimer::GetOnTimeLeftTime() const {
    if (!Running)
        return 0;
    if (LastTime == 0)
        return timeValue;
    const double left = timeValue - (now() - LastTime);
    return left > 0 ? static_cast<float>(left) : 0;
}

void IntervalTimer::ClearInterval() {
    Running = false;
    updateHandle.clear();
    updatetarget.reset();
    updatePara.reset();
    LastTime = 0;
    loopType = 0;
    DelayTime = 0;
    completeHandle.clear();
    completePara.reset();
    Ease = 0;
}

void IntervalTimer::Dispose() {
    ClearInterval();
    object().destroy();
}

double IntervalTimer::nextDueIn() const {
    if (!Running || Pause)
        return std::numeric_limits<double>::infinity();
    // An unstamped span needs a step at once, since lateUpdate is what starts its clock.
    if (LastTime == 0 || loopType == 2.0f)
        return 0;
    const float span = DelayTime > 0 ? DelayTime : timeValue;
    return std::max(0.0, LastTime + span - now());
}

void IntervalTimer::lateUpdate() {
    if (!Running || Pause)
        return;
    const double clock = now();
    if (LastTime == 0)
        LastTime = clock;
    if (DelayTime > 0) {
        if (clock - LastTime >= DelayTime) {
            // Back to unstamped, so the interval starts on the step after the delay ends. With
            // delay 1 and interval 2, the first firing comes a little over 3 seconds after the
            // first step.
            LastTime = 0;
            DelayTime = 0;
        }
        return;
    }
    // Nothing is written to the timer after a call: the receiver may clear, restart or dispose of it.
    if (loopType == 1.0f) {
        if (clock - LastTime >= timeValue) {
            // Missed time is not made up: with interval 1, a firing at 1.3 puts the next at 2.3.
            LastTime = clock;
            if (!updateHandle.empty())
                CallBack(updateHandle, updatePara);
        }
    } else if (loopType == 3.0f) {
        if (clock - LastTime >= timeValue) {
            // Cleared before the call, so a receiver that restarts the timer from its callback is
            // not switched off again afterwards.
            Running = false;
            if (!updateHandle.empty())
                CallBack(updateHandle, updatePara);
        }
    } else if (loopType == 2.0f) {
        const double elapsed = clock - LastTime;
        // Taken first, so a zero timeValue completes at once and never reaches the division below.
        if (elapsed >= timeValue) {
            Running = false;
            CallBack(completeHandle, completePara);
        } else {
            if (!updatePara)
                updatePara = Params::make();
            // Half a second into a 2 second run gives 0.25.
            updatePara->set("Percent", static_cast<float>(elapsed / timeValue));
            CallBack(updateHandle, updatePara);
        }
    }
}

void IntervalTimer::CallBack(const std::string& callbackType, const ParamsPtr& callbackPara) {
    SceneObject* receiver = updatetarget.get();
    if (!receiver)
        receiver = &object();
    // Copies: the call may clear this timer's fields.
    const std::string method = callbackType;
    const ParamsPtr para = callbackPara;
    receiver->call(method, para ? Value(para) : Value());
}

} // namespace glint
