#include "effects/PopScore_style.h"

#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"
#include "runtime/Tween.h"

#include <string>

namespace glint {

namespace {
// Glyph size of the score style, design px.
constexpr int GLYPH_WIDTH = 18;
constexpr int GLYPH_HEIGHT = 30;
constexpr float POP_TIME = 0.3f;
constexpr float STEP_TIME = 0.05f;

const Texture& glyphs(Runtime& rt, const std::string& text) {
    const std::string source = "glyph:text1:" + text;
    if (const Texture* t = rt.texture(source))
        return *t;
    return rt.addTexture({source, GLYPH_WIDTH * static_cast<int>(text.size()), GLYPH_HEIGHT, source});
}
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

PopScore_style::PopScore_style() {
    _alpha = 1;
    DalayTime = 0.018f;
}

void PopScore_style::init(int score) {
    Runtime& rt = runtime();
    const std::string digits = std::to_string(score);
    SceneObject* label = Txt.get();
    if (!label) {
        label = &rt.create("Txt", &object());
        Txt = label;
    }
    const Texture& texture = glyphs(rt, digits);
    auto* renderer = label->get<PictureRenderer>();
    if (!renderer) {
        renderer = &label->add<PictureRenderer>();
        renderer->sortingLayer = "Effect";
        renderer->order = 10;
    }
    renderer->material.mainTexture = &texture;
    renderer->width = static_cast<float>(texture.width) / 100;
    renderer->height = static_cast<float>(texture.height) / 100;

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
    yJian -= Jian_add;
    y += yJian;
    const Vec3 at = object().position();
    object().setPosition({at.x, y, 0});
    ++frame;
    if (frame >= 9 && frame <= 11) {
        Random& random = runtime().random();
        const float r1 = random.rangeFloat(-0.05f, 0.1f);
        const float r2 = random.rangeFloat(-0.05f, 0.05f);
        alpha(0.95f + r2);
        scale(0.95f + r1);
    } else if (frame == 12) {
        RemoveEnterFrame();
        Tween::scaleTo(
            object(), {0, 0, 0},
            {.time = POP_TIME, .ease = "easeInBack", .completeTarget = &object(), .onComplete = "Dispose"});
    }
}

void PopScore_style::Dispose() {
    RemoveEnterFrame();
    object().destroy();
}

} // namespace glint
