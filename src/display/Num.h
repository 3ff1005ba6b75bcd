#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"

#include <array>
#include <string>
#include <vector>

namespace glint {

struct Template;

// One digit slot: ten digit pictures, children of the slot, of which at most one sits on the slot; the
// others wait far outside any view (world y HIDDEN_Y). Counters are rows of slots.
//
// A picture is made the first time its digit is shown: a counter has several slots, most of which never
// show most digits, and a score label is made for every group a tap clears.
class Num : public Component {
public:
    static constexpr float HIDDEN_Y = 1000;

    std::array<const Template*, 10> ScoreNum{};
    std::array<const Template*, 10> GemNum{};
    std::string NumName;
    int currentNum = 0;
    // Indexed by digit, ten entries for a known art (none for another name); empty until first shown.
    std::vector<ObjectRef> NumberArray;
    bool show = false;
    bool visible = false;

    // type is the digit art, "ScoreNum" or "GemNum"; with show set the slot shows 0 when reset. size
    // scales every picture; sortName and sortid, when sortName is not empty, set their drawing layer and
    // order.
    void init(const std::string& type, bool show, float size, const std::string& sortName, int sortid);
    // The template of digit index in the art NumName; null for any other name.
    const Template* getQuoteObj(int index) const;
    // 0 to 9 shows that digit; -1 shows none.
    void setNum(int tmp);
    void Reset();
    void setNumShow(int tmp);
    void setNumGone(int tmp);

private:
    SceneObject* picture(int digit) const;
    // For a digit whose picture has not been made (or is gone); null for one the art does not have.
    SceneObject* makePicture(int digit);

    float size_ = 1;
    std::string sortName_;
    int sortId_ = 0;
};

} // namespace glint
