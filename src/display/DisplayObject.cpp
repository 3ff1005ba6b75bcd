/*
 * Writes design-pixel values through to the scene object and fires a named callback at intervals.
 * Positions set in design pixels pass through SetFlashPostion, which stores and centres them, then
 * SetPostion, which scales them to world units. Visibility has no flag of its own: it is alpha 0
 * or 1, with the flat touch area switched alongside. onEnterFrame arms the callback and update
 * fires it until RemoveEnterFrame.
 */
#include "display/DisplayObject.h"

#include "display/CoordinateSystem.h"
#include "runtime/DesignFrame.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace glint {

void DisplayObject::x(float value) {
    _x = value;
    SetFlashPostion(value, _y);
}

void DisplayObject::y(float value) {
    _y = value;
    SetFlashPostion(_x, value);
}

void DisplayObject::alpha(float value) {
    _alpha = value;
    alphaTo(object(), value);
}

void DisplayObject::visible(bool value) {
    if (value) {
        // Showing means full opacity, so an earlier alpha of 0.5 is not kept.
        if (_alpha != 1) {
            _alpha = 1;
            alphaTo(object(), 1);
        }
        setFlatTouch(true);
        return;
    }
    if (_alpha == 0)
        return;
    _alpha = 0;
    alphaTo(object(), 0);
    setFlatTouch(false);
}

// Stops at the first flat area; solid areas keep their state.
void DisplayObject::setFlatTouch(bool on) {
    for (const auto& c : object().components())
        if (auto* area = dynamic_cast<TouchArea*>(c.get()); area && area->kind == TouchArea::Kind::Flat) {
            area->enabled = on;
            return;
        }
}

float DisplayObject::scale() const {
    return object().localScale().x;
}

void DisplayObject::scale(float value) {
    object().setLocalScale({value, value, value});
}

void DisplayObject::rotation(float value) {
    _rotation = value;
    SetFlashRotation();
}

void DisplayObject::SetFlashPostion(float fx, float fy) {
    _x = fx;
    _y = fy;
    // In a 480 x 800 frame, (0, 0) becomes (-240, 400) centred pixels, which SetPostion turns into
    // (-2.4, 4) world units.
    SetPostion(CoordinateSystem::FlashXToSceneX(fx), CoordinateSystem::FlashYToSceneY(fy));
}

void DisplayObject::SetPostion(float px, float py) {
    object().setPosition({px * DesignFrame::PX, py * DesignFrame::PX, 0});
}

void DisplayObject::SetLocalPostion(float px, float py) {
    object().setLocalPosition({px * DesignFrame::PX, py * DesignFrame::PX, 0});
}

void DisplayObject::SetFlashRotation() {
    // A NaN is logged and the object keeps the rotation it had.
    if (std::isnan(_rotation)) {
        std::ostringstream text;
        text << "is Nan============"
             << "NaN";
        runtime().log().info(text.str());
        return;
    }
    object().setRotation({0, 0, -_rotation});
}

void DisplayObject::alphaTo(SceneObject& target, float a) {
    for (std::size_t i = 0; i < target.children().size(); ++i)
        alphaTo(*target.children()[i], a);
    // The whole colour is replaced, so a tint on any picture in the subtree turns white.
    if (auto* renderer = target.get<PictureRenderer>())
        renderer->material.color = {1, 1, 1, a};
}

void DisplayObject::onEnterFrame(const std::string& updateHandle, ParamsPtr updatePara) {
    // Zero marks the wait as not yet begun; the first update stamps it, so the first call comes
    // DalayTime after that update.
    LastTime = 0;
    UpdateHandle = updateHandle;
    UpdatePara = std::move(updatePara);
    Runing = true;
}

void DisplayObject::RemoveEnterFrame() {
    Runing = false;
    UpdateHandle.clear();
    UpdatePara.reset();
}

void DisplayObject::Dispose() {
    RemoveEnterFrame();
    object().destroy();
}

double DisplayObject::nextDueIn() const {
    if (!Runing || PauseRuning)
        return std::numeric_limits<double>::infinity();
    if (LastTime == 0)
        return 0;
    return std::max(0.0, LastTime + DalayTime - runtime().time());
}

void DisplayObject::update() {
    if (!Runing || PauseRuning)
        return;
    const double now = runtime().time();
    if (LastTime == 0)
        LastTime = now;
    if (now - LastTime < DalayTime)
        return;
    // Counted from now, not from the due time, so a late frame delays later calls instead of
    // causing several in a row.
    LastTime = now;
    // Copies: the callback may remove or replace itself.
    const std::string handle = UpdateHandle;
    const ParamsPtr para = UpdatePara;
    SceneObject* receiver = &object();
    // A "target" key replaces the own object even when it holds null, and then nothing is called.
    if (para && para->has("target"))
        receiver = para->getObject("target");
    if (receiver)
        receiver->call(handle, para ? Value(para) : Value());
}

} // namespace glint
