/*
 * Shows a digit by moving pictures rather than switching them on and off. init picks the art and
 * sizes NumberArray, so it must come before setNum. Changes then go through setNumShow, which
 * makes a missing picture and puts it on the slot, and setNumGone, which only moves a picture that
 * already exists.
 */
#include "display/Num.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

namespace glint {

void Num::init(const std::string& type, bool showZero, float size, const std::string& sortName, int sortid) {
    NumName = type;
    show = showZero;
    size_ = size;
    sortName_ = sortName;
    sortId_ = sortid;
    // An unknown art leaves NumberArray empty; picture and makePicture then return null for every
    // digit and the slot stays blank.
    if (!getQuoteObj(0))
        return;
    NumberArray.assign(10, ObjectRef());
    if (show) {
        setNumShow(currentNum);
        visible = true;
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
    // Going from 3 to 5 sends the 3 away first; repeating a digit only puts its picture back on
    // the slot.
    if (tmp != currentNum)
        setNumGone(currentNum);
    setNumShow(tmp);
    currentNum = tmp;
    visible = true;
}

void Num::Reset() {
    visible = false;
    currentNum = 0;
    // Covers all ten digits, so no picture stays on the slot whatever currentNum was.
    for (int i = 0; i < 10; ++i)
        if (show && i == 0) {
            setNumShow(0);
            visible = true;
        } else {
            setNumGone(i);
        }
}

void Num::setNumShow(int tmp) {
    SceneObject* o = picture(tmp);
    if (!o)
        o = makePicture(tmp);
    if (o)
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

SceneObject* Num::makePicture(int digit) {
    if (digit < 0 || static_cast<std::size_t>(digit) >= NumberArray.size())
        return nullptr;
    const Template* recipe = getQuoteObj(digit);
    if (!recipe)
        return nullptr;
    SceneObject& o = runtime().instantiate(*recipe, &object());
    o.setRotation({0, 0, 0});
    o.setLocalScale({size_, size_, 0});
    // With an empty name the picture keeps the layer and order its template gave it.
    if (!sortName_.empty())
        if (auto* renderer = o.get<PictureRenderer>()) {
            renderer->sortingLayer = sortName_;
            renderer->order = sortId_;
        }
    NumberArray[static_cast<std::size_t>(digit)] = &o;
    return &o;
}

} // namespace glint
