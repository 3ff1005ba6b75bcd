#pragma once

#include "display/NumEffect.h"

#include <string_view>

namespace glint {

// The pulse tween: shows the new value at once and swells the whole counter to 1.5 times its size and
// back, SaledoTime each way.
class SaleTweenNum : public NumEffect {
public:
    static const MethodTable& methods();
    static constexpr std::string_view NAME = "SaleTweenNum";

    SaleTweenNum() {
        Name = NAME;
        DalayTime = 0.01f;
    }

    float SaledoTime = 0.3f;
    double SaleCurTime = 0;
    bool DoBack = false;

    // Key of Value: "Score" (int), the value to show.
    void Change(const ParamsPtr& Value);
    void UpdateTween();

private:
    static float linear(float start, float end, float value);
};

} // namespace glint
