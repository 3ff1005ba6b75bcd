/*
 * Takes the label through stages chained by method name: the scale-in tween ends in ScoreShow,
 * which hooks updateFrame, and its last step starts the scale-out tween that ends in Dispose. The
 * names are looked up in methods(), so a rename has to change both strings.
 */
#include "effects/PopScore_style.h"

#include "runtime/Runtime.h"
#include "runtime/Tween.h"

namespace glint {

namespace {
constexpr float POP_TIME = 0.3f;
constexpr float STEP_TIME = 0.05f;
// Steps of the rise; the last few flicker, and after the last the label shrinks away.
constexpr int FLICKER_FROM = 9;
constexpr int STEPS = 12;
} // namespace

const MethodTable& PopScore_style::methods() {
    static const MethodTable table(nullptr,
                                   {
                                       MethodTable::bind<&PopScore_style::ScoreShow>("ScoreShow"),
                                       MethodTable::bind<&PopScore_style::updateFrame>("updateFrame"),
                                       MethodTable::bind<&PopScore_style::Dispose>("Dispose"),
                                   });
    return table;
}

void PopScore_style::init(int score) {
    if (GameScoreScript* number = Txt.get()) {
        number->init();
        number->setNumber(score);
    }
    // updateFrame writes this field to the position, so it has to start from the world height.
    y = object().position().y;
    DalayTime = STEP_TIME;
    Tween::scaleFrom(
        object(), {0, 0, 0},
        {.time = POP_TIME, .ease = "easeOutBack", .completeTarget = &object(), .onComplete = "ScoreShow"});
}

void PopScore_style::ScoreShow() {
    onEnterFrame("updateFrame");
}

void PopScore_style::updateFrame() {
    // The speed drops before it is used: 0.0146 on the first step, 0.0102 on the twelfth, so the
    // label never sinks.
    yJian -= Jian_add;
    y += yJian;
    const Vec3 at = object().position();
    object().setPosition({at.x, y, 0});
    ++frame;
    if (frame >= FLICKER_FROM && frame < STEPS) {
        Random& random = runtime().visualRandom();
        const float r1 = random.rangeFloat(-0.05f, 0.1f);
        const float r2 = random.rangeFloat(-0.05f, 0.05f);
        alpha(0.95f + r2);
        scale(0.95f + r1);
    } else if (frame == STEPS) {
        // Unhooked first, so the rise does not go on under the shrinking.
        RemoveEnterFrame();
        Tween::scaleTo(
            object(), {0, 0, 0},
            {.time = POP_TIME, .ease = "easeInBack", .completeTarget = &object(), .onComplete = "Dispose"});
    }
}

} // namespace glint
