#pragma once

#include "runtime/Component.h"
#include "runtime/Params.h"

#include <string>

namespace glint {

class SceneObject;

// What BaseSprite and Sprite have in common: design-pixel position, alpha, visibility, scale and
// clockwise rotation written straight through to the scene object, and a per-frame callback by name.
// x, y and rotation read back what was last written, not where a tween or a parent has moved the object.
class DisplayObject : public Component {
public:
    float x() const { return _x; }
    void x(float value);
    float y() const { return _y; }
    void y(float value);
    float Y() const { return _y; }
    // Changes what y reads without moving the object.
    void Y(float value) { _y = value; }
    float alpha() const { return _alpha; }
    void alpha(float value);
    bool visible() const { return _alpha > 0; }
    void visible(bool value);
    float scale() const;
    void scale(float value);
    float rotation() const { return _rotation; }
    void rotation(float value);

    void SetFlashPostion(float x, float y);
    void SetPostion(float x, float y);
    void SetLocalPostion(float x, float y);
    void SetFlashRotation();
    void onEnterFrame(const std::string& updateHandle, ParamsPtr updatePara = nullptr);
    void RemoveEnterFrame();
    bool isRunning() const { return Runing; }
    void Dispose();

    void update() override;
    // The callback is due DalayTime after the last one; a class that overrides update() runs every frame.
    double nextDueIn() const override;

    float _alpha = 1;
    bool Runing = false;
    double LastTime = 0;
    float DalayTime = 0.018f;
    std::string UpdateHandle;
    ParamsPtr UpdatePara;
    bool PauseRuning = false;
    float _x = 0;
    float _y = 0;
    float _rotation = 0;

private:
    static void alphaTo(SceneObject& target, float a);
    void setFlatTouch(bool on);
};

} // namespace glint
