#include "display/Num.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

namespace glint {

void Num::init(const std::string& type, bool showZero, float size, const std::string& sortName, int sortid) {
    NumName = type;
    show = showZero;
    const Vec3 at = object().position();
    for (int i = 0; i < 10; ++i) {
        const Template* digit = getQuoteObj(i);
        if (!digit)
            return;
        SceneObject& o = runtime().instantiate(*digit, &object());
        o.setPosition({at.x, at.y, 0});
        o.setRotation({0, 0, 0});
        o.setLocalScale({size, size, 0});
        if (!sortName.empty())
            if (auto* renderer = o.get<PictureRenderer>()) {
                renderer->sortingLayer = sortName;
                renderer->order = sortid;
            }
        NumberArray.push_back(&o);
        if (show && i == currentNum)
            visible = true;
        else
            setNumGone(i);
    }
}

const Template* Num::getQuoteObj(int index) const {
    if (index < 0 || index > 9)
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (NumName == "ScoreNum")
        return ScoreNum[i];
    if (NumName == "GemNum")
        return GemNum[i];
    return nullptr;
}

void Num::setNum(int tmp) {
    if (tmp == -1) {
        setNumGone(currentNum);
        currentNum = 0;
        visible = false;
        return;
    }
    if (tmp < 0 || tmp > 9)
        return;
    if (tmp != currentNum)
        setNumGone(currentNum);
    setNumShow(tmp);
    currentNum = tmp;
    visible = true;
}

void Num::Reset() {
    visible = false;
    currentNum = 0;
    for (int i = 0; i < 10; ++i)
        if (show && i == 0) {
            setNumShow(0);
            visible = true;
        } else {
            setNumGone(i);
        }
}

void Num::setNumShow(int tmp) {
    if (SceneObject* o = picture(tmp))
        o->setPosition(object().position());
}

void Num::setNumGone(int tmp) {
    if (SceneObject* o = picture(tmp)) {
        const Vec3 at = object().position();
        o->setPosition({at.x, HIDDEN_Y, at.z});
    }
}

SceneObject* Num::picture(int digit) const {
    if (digit < 0 || static_cast<std::size_t>(digit) >= NumberArray.size())
        return nullptr;
    return NumberArray[static_cast<std::size_t>(digit)].get();
}

} // namespace glint
