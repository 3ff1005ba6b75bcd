/*
 * Shows a score as a row of digit slots and changes it either at once or through a tween. init
 * must run first, because setNumber indexes NumList up to wei. TweenToNumber makes the tween on
 * first use, keeps it in NumTween and picks the class to cast to by its Name. crrrentScore holds
 * the number last set here and is handed to a new tween as its start.
 */
#include "display/GameScoreScript.h"

#include "display/ChangeTweenNum.h"
#include "display/Num.h"
#include "display/SaleTweenNum.h"
#include "runtime/Runtime.h"

namespace glint {

void GameScoreScript::init() {
    for (int i = 0; i < wei; ++i) {
        SceneObject& o = runtime().instantiate(*num, &object());
        Num* slot = o.get<Num>();
        slot->init(Name, showAll, Sale, SortName, SortId);
        NumList.emplace_back(slot);
    }
    setNumber(crrrentScore);
}

void GameScoreScript::setNumber(int score) {
    // A falling score may lose digits. Going from 120 to 95 without the reset, slot 2 would still
    // be visible, count as part of the number and show 095.
    if (score < crrrentScore)
        for (const Ref<Num>& slot : NumList)
            slot->Reset();
    crrrentScore = score;
    // In integers: a float would round a score above 2^24 before its digits are taken.
    int rest = score; // score / 10^i: its last digit is slot i's, and 10 or more means higher digits follow
    int count = 0;
    for (int i = 0; i < wei; ++i, rest /= 10) {
        Num& slot = *NumList[static_cast<std::size_t>(i)];
        const int d = rest % 10;
        // A zero counts when higher digits follow. For 105, slot 1 has rest 10 and digit 0, so it
        // is shown; slot 3 has rest 0 and, if not visible, ends the number with count 3.
        const bool counts = i == 0 || d >= 1 || (score != 0 && slot.visible) || rest >= 10;
        if (counts) {
            ++count;
            slot.setNum(d);
            continue;
        }
        // The slots left over already show 0 from their init or Reset.
        if (showAll) {
            count = wei;
            break;
        }
        if (!slot.visible)
            break;
        slot.setNum(-1);
    }
    if (showAll)
        count = wei;
    const Vec3 at = object().position();
    for (int i = 0; i < count; ++i)
        NumList[static_cast<std::size_t>(i)]->object().setPosition({at.x + getpositionX(i, count), at.y, 0});
}

// Offset of slot p's centre from the counter. With numWidth 0.5 and three digits, slots 0 to 2 get
// 1.25, 0.75, 0.25 for left and -0.25, -0.75, -1.25 for right.
float GameScoreScript::getpositionX(int p, int weiNum) const {
    const float w = numWidth;
    if (align == "left")
        return w * static_cast<float>(weiNum - p - 1) + 0.5f * w;
    if (align == "right")
        return -0.5f * w - w * static_cast<float>(p);
    // Integer halving puts the middle slot of an odd count at 0; an even count needs half a width
    // less, so four digits sit at 0.75, 0.25, -0.25 and -0.75.
    const float offset = static_cast<float>(weiNum / 2 - p) * w;
    return weiNum % 2 == 1 ? offset : offset - 0.5f * w;
}

void GameScoreScript::TweenToNumber(int score, const ParamsPtr& Value) {
    const Params empty;
    const Params& v = Value ? *Value : empty;
    if (!NumTween) {
        SceneObject* o = Effect_Link ? &runtime().instantiate(*Effect_Link, &object()) : nullptr;
        NumTween = o ? o->get<NumEffect>() : nullptr;
        // An instance without a NumEffect is of no use and would otherwise stay behind as a child.
        if (o && !NumTween)
            o->destroy();
        const std::string tag = NumTween ? NumTween->Name : std::string();
        if (tag == ChangeTweenNum::NAME)
            static_cast<ChangeTweenNum&>(*NumTween).init(
                this, crrrentScore,
                Params::make({{"Callback", v.get("callback")},
                              {"updateCallback", v.get("updateCallback")},
                              {"CallbackTarget", v.get("callbackTarget")}}));
        else if (tag == SaleTweenNum::NAME)
            NumTween->init(this, crrrentScore, nullptr);
        else
            runtime().log().info("eroor=====init=========================");
    }
    const std::string tag = NumTween ? NumTween->Name : std::string();
    if (tag == ChangeTweenNum::NAME) {
        auto change = Params::make({{"Score", score}, {"add", v.get("addNum")}});
        if (v.has("delay"))
            change->set("delay", v.get("delay"));
        static_cast<ChangeTweenNum&>(*NumTween).Change(change);
    } else if (tag == SaleTweenNum::NAME) {
        static_cast<SaleTweenNum&>(*NumTween).Change(Params::make({{"Score", score}}));
    } else {
        runtime().log().info("eroor=====cahnge=========================");
    }
}

void GameScoreScript::ReInit(int InitScore) {
    if (!NumTween)
        setNumber(InitScore);
    else if (NumTween->Name == ChangeTweenNum::NAME)
        static_cast<ChangeTweenNum&>(*NumTween).reInit(InitScore);
}

void GameScoreScript::Dispose() {
    // The tween is told first, while the counter it was given in init still stands.
    if (NumTween)
        NumTween->Dispose();
    object().destroy();
}

} // namespace glint
