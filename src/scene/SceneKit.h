#pragma once

#include "runtime/DesignFrame.h"

#include <span>
#include <string>

namespace glint {

class PictureRenderer;
class Runtime;
class SceneObject;
struct Template;
struct Texture;

// The small steps every part of the scene content is made of: pictures, sprites placed in design pixels,
// picture templates, text pictures and buttons.
class SceneKit {
public:
    SceneKit() = delete;

    // World units per design pixel.
    static constexpr float PX = DesignFrame::PX;

    // A picture of ours: its name in the scene, its size in design pixels, and the SVG under assets/art/
    // it is drawn from when that has another name.
    struct Art {
        const char* name;
        int width;
        int height;
        const char* file = nullptr;
    };
    // Registers the pictures that the scene does not have yet.
    static void addArt(Runtime& rt, std::span<const Art> art);

    // A picture renderer of the texture's own design size on `o`.
    static PictureRenderer& addPicture(SceneObject& o, const Texture* texture, const char* layer,
                                       int order = 0);
    static const Template& pictureTemplate(Runtime& rt, std::string name, const Texture* texture,
                                           const char* layer, int order = 0);
    // A sprite object with a picture, at a design position (relative to the design frame, whatever the
    // parent).
    static SceneObject& spriteAt(Runtime& rt, const char* name, SceneObject* parent, const Texture* texture,
                                 const char* layer, float x, float y, int order = 0);
    // The text picture "glyph:<style>:<text>", `height` design px high and as wide as the text needs.
    static const Texture& glyphText(Runtime& rt, const std::string& style, const std::string& text,
                                    int height);
    // A pressable sprite: the picture, a touch area of its size and a button, with an optional caption
    // drawn over it.
    static SceneObject& buttonAt(Runtime& rt, const char* name, SceneObject* parent, const Texture* texture,
                                 const char* layer, float x, float y, const std::string& caption = "");
};

} // namespace glint
