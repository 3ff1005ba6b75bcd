#pragma once

#include "display/Num.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"

#include <array>
#include <string>

namespace glint::test {

// Digit pictures of both arts, named "<art>_<digit>", and a digit-slot template "Num_link" that refers to
// them, as the scene provides them.
inline const Template& addDigitArt(Runtime& rt) {
    std::array<const Template*, 10> score{};
    std::array<const Template*, 10> gem{};
    for (int d = 0; d < 10; ++d) {
        auto picture = [](SceneObject& root) { root.add<PictureRenderer>(nullptr, 0.3f, 0.4f); };
        score[static_cast<std::size_t>(d)] = &rt.addTemplate({"ScoreNum_" + std::to_string(d), picture});
        gem[static_cast<std::size_t>(d)] = &rt.addTemplate({"GemNum_" + std::to_string(d), picture});
    }
    return rt.addTemplate({"Num_link", [score, gem](SceneObject& root) {
                               auto& slot = root.add<Num>();
                               slot.ScoreNum = score;
                               slot.GemNum = gem;
                           }});
}

// The digit a slot shows, read from where its pictures are: -1 when none sits on the slot.
inline int shownDigit(const Num& slot) {
    int shown = -1;
    for (std::size_t d = 0; d < slot.NumberArray.size(); ++d) {
        const SceneObject* picture = slot.NumberArray[d].get();
        if (picture && picture->position() == slot.object().position())
            shown = shown == -1 ? static_cast<int>(d) : -2; // -2: two on the slot at once
        else if (picture && picture->position().y < Num::HIDDEN_Y / 2)
            return -3; // a picture neither on the slot nor out of sight
    }
    return shown;
}

} // namespace glint::test
