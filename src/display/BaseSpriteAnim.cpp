/*
 * Runs idle animations as a small state machine driven by the frame callback that init registers.
 * The bob and the pulse share cycleStep, which turns the time since tmp_time into a position or
 * scale; the shake starts a tween and then rests. A tmp_time of 0 means that the next step starts
 * the clock afresh. PauseAnim only sets isPause, which becomes RealPause when the animation
 * reaches a stopping point, and ResumeAnim clears both.
 */
#include "display/BaseSpriteAnim.h"

#include "runtime/Runtime.h"
#include "runtime/Tween.h"

#include <algorithm>
#include <string>

namespace glint {

namespace {
constexpr float SHAKE_AMOUNT = 0.25f;
constexpr float SHAKE_TIME = 0.2f;
// The least rest between two shakes, and after a resumed pulse.
constexpr float MIN_REST = 0.3f;
} // namespace

int BaseSpriteAnim::Base_Id = 0;

const MethodTable& BaseSpriteAnim::methods() {
    static const MethodTable table(
        nullptr, {MethodTable::bind<&BaseSpriteAnim::UpdateAnimhandle>("UpdateAnimhandle")});
    return table;
}

void BaseSpriteAnim::init(const ParamsPtr& Para) {
    object().setName("BaseSprite" + std::to_string(Base_Id));
    ++Base_Id;
    const Params empty;
    const Params& p = Para ? *Para : empty;
    Anim_Type = p.getInt("Type");
    // With another type no frame callback is registered, so the object stays still.
    if (Anim_Type != BOB && Anim_Type != PULSE && Anim_Type != SHAKE)
        return;
    StartDelay = p.getFloat("StartDelay", StartDelay);
    CenterPaused = p.getFloat("CenterPaused", CenterPaused);
    if (Anim_Type == BOB) {
        RanPos = p.getInt("RanPos", RanPos);
        UpDis = p.getFloat("UpDis", UpDis);
        DownDis = p.getFloat("DownDis", DownDis);
        UpTime = p.getFloat("UpTime", UpTime);
        DownTime = p.getFloat("DownTime", DownTime);
        // The given distances are kept as the base for later random ones, so the variation does
        // not build up from cycle to cycle. The first cycle uses them unvaried.
        if (RanPos == 1) {
            S_UpDis = UpDis;
            S_DownDis = DownDis;
        }
    } else if (Anim_Type == PULSE) {
        ScaleBig = p.getFloat("ScaleBig", ScaleBig);
        ScaleSmall = p.getFloat("ScaleSmall", ScaleSmall);
        BigTime = p.getFloat("BigTime", BigTime);
        SmallTime = p.getFloat("SmallTime", SmallTime);
    }
    // Setting RealPause directly skips the wait for a cycle's end: nothing moves until ResumeAnim.
    if (p.has("Pause")) {
        isPause = true;
        RealPause = true;
        PauseRuning = true;
    }
    if (Anim_Type == BOB)
        Source_Loc_Y = object().localPosition().y;
    else if (Anim_Type == PULSE)
        Source_Loc_Scale = object().localScale().x;
    tmp_time = runtime().time();
    onEnterFrame("UpdateAnimhandle");
}

void BaseSpriteAnim::UpdateAnimhandle() {
    switch (Anim_Type) {
    case BOB:
        MoveUpAndDown();
        break;
    case PULSE:
        ScaleAnim();
        break;
    case SHAKE:
        ShakeHandle();
        break;
    default:
        break;
    }
}

void BaseSpriteAnim::PauseAnim() {
    isPause = true;
}

void BaseSpriteAnim::ResumeAnim() {
    isPause = false;
    PauseRuning = false;
    // When the cycle has not ended yet, withdrawing the request is enough and the motion goes on
    // undisturbed.
    if (!RealPause)
        return;
    RealPause = false;
    Move_Direct = 0;
    tmp_time = 0;
    // The resumed animation rests first, for CenterPaused at least; a longer start delay still
    // stands.
    if (StartDelay < CenterPaused)
        StartDelay = CenterPaused;
    if (Anim_Type == PULSE && StartDelay < MIN_REST)
        StartDelay = MIN_REST;
}

float BaseSpriteAnim::nextDueIn() const {
    const float due = BaseSprite::nextDueIn();
    // With the clock unset, the next step must run promptly to start it, so the rest cannot be
    // slept through yet.
    if (RealPause || StartDelay <= 0 || tmp_time == 0)
        return due;
    // A rest of 2 seconds begun at 10 is, at 10.5, due in 1.5 seconds.
    return std::max(due, tmp_time + StartDelay - runtime().time());
}

void BaseSpriteAnim::MoveUpAndDown() {
    float y = 0;
    if (!cycleStep(Source_Loc_Y, UpDis, UpTime, DownDis, DownTime, y))
        return;
    const Vec3 at = object().localPosition();
    // The current x is kept, so sideways moves by other code survive, but z is set to 0 on each
    // step.
    object().setLocalPosition({at.x, y, 0});
}

void BaseSpriteAnim::ScaleAnim() {
    float s = 0;
    if (cycleStep(Source_Loc_Scale, ScaleBig, BigTime, ScaleSmall, SmallTime, s))
        object().setLocalScale({s, s, 0});
}

bool BaseSpriteAnim::cycleStep(float R, float A, float TA, float B, float TB, float& value) {
    if (RealPause)
        return false;
    const float now = runtime().time();
    if (tmp_time == 0) {
        tmp_time = now;
        return false;
    }
    const float t = now - tmp_time;
    if (StartDelay > 0) {
        if (t > StartDelay) {
            tmp_time = 0;
            StartDelay = 0;
        }
        return false;
    }
    const bool upper = Move_Direct < 2;
    // A finished phase applies nothing and clears the clock, so the next one starts from t = 0.
    // The check also keeps t / TA and t / TB from passing 1 below.
    if (t > (upper ? TA : TB)) {
        if (Move_Direct == 3) {
            endCycle();
        } else {
            ++Move_Direct;
            tmp_time = 0;
        }
        return false;
    }
    switch (Move_Direct) {
    case 0:
        // With R = 1, A = 0.1 and TA = 0.4, t = 0.1 gives 1.025 here and 1.075 in the next phase.
        value = R + t / TA * A;
        break;
    case 1:
        value = R + A - t / TA * A;
        break;
    case 2:
        value = R - t / TB * B;
        break;
    default:
        value = R - B + t / TB * B;
        break;
    }
    return true;
}

void BaseSpriteAnim::endCycle() {
    Move_Direct = 0;
    tmp_time = 0;
    // Phase 3 has just brought the object back to rest, so a requested pause takes hold here
    // without leaving it displaced.
    if (isPause) {
        PauseRuning = true;
        RealPause = true;
        return;
    }
    StartDelay = CenterPaused;
    if (Anim_Type == BOB && RanPos == 1) {
        Random& random = runtime().visualRandom();
        // A base of 0.08 gives distances from 0.04 to 0.12.
        UpDis = S_UpDis + random.rangeFloat(-S_UpDis / 2, S_UpDis / 2);
        DownDis = S_DownDis + random.rangeFloat(-S_DownDis / 2, S_DownDis / 2);
    }
}

void BaseSpriteAnim::ShakeHandle() {
    if (RealPause)
        return;
    // A shake has no phases to finish, so the request becomes a real pause here and the next call
    // returns at the top.
    if (isPause) {
        PauseRuning = true;
        RealPause = true;
    }
    const float now = runtime().time();
    if (tmp_time == 0) {
        tmp_time = now;
        return;
    }
    if (StartDelay > 0) {
        if (now - tmp_time > StartDelay) {
            tmp_time = 0;
            StartDelay = 0;
        }
        return;
    }
    Tween::shakeScale(object(), {SHAKE_AMOUNT, SHAKE_AMOUNT, 0}, {.time = SHAKE_TIME});
    const float h = CenterPaused * 0.5f;
    // A CenterPaused of 4 gives rests of 2 to 4 seconds. tmp_time is not reset, so the rest also
    // covers the shake itself.
    StartDelay = h + runtime().visualRandom().rangeFloat(0, h);
    // Without a rest, a CenterPaused of 0 would start a new shake on every step.
    if (StartDelay == 0)
        StartDelay = MIN_REST;
}

} // namespace glint
