#pragma once

#include "display/Sprite.h"
#include "runtime/Params.h"
#include "runtime/Ref.h"

#include <string>
#include <string_view>

namespace glint {

class GameScoreScript;

// What the counter's tweens share: the counter they drive and the value they show. The subclasses declare
// their own operations under the same names; Name tells the counter which kind it holds.
class NumEffect : public Sprite {
public:
    static constexpr std::string_view NAME = "NumEffect";

    Ref<GameScoreScript> Target;
    int score = 0;
    std::string Name{NAME};

    void reInit() { score = 0; }
    void init(Ref<GameScoreScript> Target, int score, const ParamsPtr& Value);
    void ShowScore();
};

} // namespace glint
