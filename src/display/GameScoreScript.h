#pragma once

#include "runtime/Component.h"
#include "runtime/Params.h"
#include "runtime/Ref.h"

#include <string>
#include <vector>

namespace glint {

class NumEffect;
class Num;
struct Template;

// A non-negative number shown as a row of digit slots, slot 0 the units. It changes at once with
// setNumber, or through the tween made from Effect_Link: a counting tween (ChangeTweenNum) or a pulse
// (SaleTweenNum), told apart by their Name.
class GameScoreScript : public Component {
public:
    const Template* num = nullptr;
    const Template* Effect_Link = nullptr;
    std::string Name;
    int wei = 0;
    std::string SortName;
    int SortId = 0;
    bool showAll = false;
    // "left": the number starts at the counter and grows to the right; "right": it ends at the counter;
    // anything else centres it.
    std::string align = "center";
    float numWidth = 0.5f;
    float Sale = 1;
    std::vector<Ref<Num>> NumList;
    int crrrentScore = 0;
    Ref<NumEffect> NumTween;

    // Makes the wei slots and shows crrrentScore. Once, before any other use.
    void init();
    void setNumber(int score);
    // Adds score (an amount) through the tween. Keys of Value: "addNum" (int, the counting step, 0 for 5;
    // required by the counting tween) and "delay" (float seconds, kept for later calls when absent) on
    // every call; "callback", "updateCallback" (method names) and "callbackTarget" (object) on the first.
    void TweenToNumber(int score, const ParamsPtr& Value);
    void ReInit(int InitScore);
    void Dispose();

private:
    float getpositionX(int p, int weiNum) const;
};

} // namespace glint
