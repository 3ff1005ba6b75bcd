/*
 * Builds the objects and textures that the scenes are made of, in steps that rest on each other:
 * addPicture attaches a renderer, spriteAt creates an object and calls it, and buttonAt extends
 * spriteAt with touch and a glyphText caption. Texture sizes are in design pixels and become world
 * units here through PX. Textures are kept in the Runtime by name, which lets addArt and glyphText
 * skip those already there.
 */
#include "scene/SceneKit.h"

#include "display/GameButton.h"
#include "display/Sprite.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

namespace glint {

void SceneKit::addArt(Runtime& rt, std::span<const Art> art) {
    for (const Art& a : art)
        if (!rt.texture(a.name))
            rt.addTexture(
                {a.name, a.width, a.height, std::string("art/") + (a.file ? a.file : a.name) + ".svg"});
}

PictureRenderer& SceneKit::addPicture(SceneObject& o, const Texture* texture, const char* layer, int order) {
    // With no texture the renderer is still added, at zero size.
    const float w = texture ? static_cast<float>(texture->width) * PX : 0;
    const float h = texture ? static_cast<float>(texture->height) * PX : 0;
    auto& renderer = o.add<PictureRenderer>(texture, w, h);
    renderer.sortingLayer = layer;
    renderer.order = order;
    return renderer;
}

const Template& SceneKit::pictureTemplate(Runtime& rt, std::string name, const Texture* texture,
                                          const char* layer, int order) {
    // The lambda can run long after this call, so it copies the pointers; the texture and the
    // layer string must outlive the template.
    return rt.addTemplate(
        {std::move(name), [=](SceneObject& root) { addPicture(root, texture, layer, order); }});
}

SceneObject& SceneKit::spriteAt(Runtime& rt, const char* name, SceneObject* parent, const Texture* texture,
                                const char* layer, float x, float y, int order) {
    SceneObject& o = rt.create(name, parent);
    if (texture)
        addPicture(o, texture, layer, order);
    o.add<Sprite>().SetFlashPostion(x, y);
    return o;
}

const Texture& SceneKit::glyphText(Runtime& rt, const std::string& style, const std::string& text,
                                   int height) {
    // One string is both the lookup name and the source. "PAUSED" at height 46 becomes 182 + 11 =
    // 193 wide.
    const std::string source = "glyph:" + style + ":" + text;
    if (const Texture* t = rt.texture(source))
        return *t;
    // Capitals are about as wide as they are high, plus the outline.
    const int width =
        static_cast<int>(static_cast<float>(text.size()) * static_cast<float>(height) * 0.66f) + height / 4;
    return rt.addTexture({source, width, height, source});
}

SceneObject& SceneKit::buttonAt(Runtime& rt, const char* name, SceneObject* parent, const Texture* texture,
                                const char* layer, float x, float y, const std::string& caption) {
    SceneObject& o = spriteAt(rt, name, parent, texture, layer, x, y);
    // The touch area takes its size from the picture, so a button without a texture gets neither
    // touch area nor caption.
    if (texture)
        o.add<TouchArea>(static_cast<float>(texture->width) * PX, static_cast<float>(texture->height) * PX);
    o.add<GameButton>();
    if (!caption.empty() && texture) {
        SceneObject& label = rt.create("Caption", &o);
        label.setLocalPosition({0, 0.03f, 0});
        // Half the button's height, at order 1 to draw over the button's picture at order 0.
        const Texture& text = glyphText(rt, "text0", caption, texture->height / 2);
        addPicture(label, &text, layer, 1);
    }
    return o;
}

} // namespace glint
