#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"

#include <string>

namespace glint {

// The game's scheduler: calls a method by name on a target after an interval, once, repeatedly, or every
// frame with the progress of a timed run. Lives on an object of its own, stepped after every ordinary
// update. Owners clear a timer before restarting it.
class IntervalTimer : public Component {
public:
    static int ID;

    IntervalTimer();

    void StartIntervalLoop(const std::string& OnUpdate, ParamsPtr OnUpdatePara, ObjectRef Target, float time,
                           float delay);
    void StartIntervalOneTime(const std::string& OnComplete, ParamsPtr OnCompletePara, ObjectRef Target,
                              float time, float delay);
    void StartIntervalLoopInTimer(const std::string& OnUpdate, ParamsPtr OnUpdatePara, ObjectRef Target,
                                  const std::string& OnComplete, ParamsPtr OnCompletePara, float Limittime,
                                  float delay);
    void PauseTimer();
    void ResumeTimer();
    void UpdateTimeValue(float t);
    void ChangeCompletePara(const std::string& Key, Value value);
    Value GetCompleteParavalue(const std::string& Key) const;
    float GetOnTimeLeftTime() const;
    bool isRunning() const { return Running; }
    void ClearInterval();
    void Dispose();

    void lateUpdate() override;
    int lateOrder() const override { return -1; }
    // When the next firing or delay's end is due; every frame for a progress run.
    double nextDueIn() const override;

    // Frame-clock readings (PauseTimes, LastTime) are doubles, as the clock is; the spans are floats.
    bool Running = false;
    bool Pause = false;
    double PauseTimes = 0;
    std::string updateHandle;
    ObjectRef updatetarget;
    ParamsPtr updatePara;
    float timeValue = 0;
    double LastTime = 0;
    float loopType = 0;
    float DelayTime = 0;
    std::string completeHandle;
    ParamsPtr completePara;
    int Ease = 0;

private:
    void begin(float kind, const std::string& handle, ParamsPtr para, ObjectRef target, float time,
               float delay);
    void CallBack(const std::string& callbackType, const ParamsPtr& callbackPara);
    double now() const;
};

} // namespace glint
