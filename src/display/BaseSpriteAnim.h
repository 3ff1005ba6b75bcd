#pragma once

#include "display/BaseSprite.h"
#include "runtime/Params.h"

namespace glint {

// An endless idle animation on its object, chosen by the "Type" of the init table: 1 bobs up and down, 3
// pulses the scale, 4 shakes the scale at random intervals. A cycle may be followed by a rest, and a pause
// asked for with PauseAnim waits for the end of the current cycle. Its random rests and distances come from
// the visual stream: an icon shaking on the menu must not change the jewels of the next game.
class BaseSpriteAnim : public BaseSprite {
public:
    static const MethodTable& methods();

    static constexpr int BOB = 1;
    static constexpr int PULSE = 3;
    static constexpr int SHAKE = 4;

    static int Base_Id;

    // Keys: "Type" (int), "StartDelay", "CenterPaused", "Pause" (any value) for every type; "RanPos"
    // (int), "UpDis", "DownDis", "UpTime", "DownTime" for the bob; "ScaleBig", "ScaleSmall", "BigTime",
    // "SmallTime" for the pulse. The rest position or scale is the object's when init runs.
    void init(const ParamsPtr& Para);
    void UpdateAnimhandle();
    void PauseAnim();
    void ResumeAnim();
    // A rest between cycles or shakes has nothing to do until it is over, so an idle screen can sleep.
    float nextDueIn() const override;

    int Anim_Type = BOB;
    float Source_Loc_Y = 0;
    float Source_Loc_Scale = 0;
    float S_UpDis = 0;
    float S_DownDis = 0;
    float UpDis = 0.08f;
    float DownDis = 0.08f;
    float UpTime = 0.8f;
    float DownTime = 0.8f;
    float ScaleBig = 0.1f;
    float ScaleSmall = 0.08f;
    float BigTime = 0.4f;
    float SmallTime = 0.3f;
    int RanPos = 0;
    int Move_Direct = 0;
    float tmp_time = 0;
    float StartDelay = 0;
    float CenterPaused = 0;
    bool isPause = false;
    bool RealPause = false;

private:
    void MoveUpAndDown();
    void ScaleAnim();
    void ShakeHandle();
    // One step of the four-phase cycle shared by the bob and the pulse around the rest value R: up by A
    // over TA and back, down by B over TB and back. False on a step that applies nothing.
    bool cycleStep(float R, float A, float TA, float B, float TB, float& value);
    void endCycle();
};

} // namespace glint
