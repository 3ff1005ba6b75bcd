#pragma once

#include "runtime/sdl/PictureCache.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace glint {

class Log;
class PictureRenderer;
class Runtime;

// Draws the run time's pictures with an SDL renderer, for the window and the offscreen presenter.
//
// Each picture is a quad of its renderer's width x height scaled by the object's lossy scale, shortened by
// the cosine of its rotations about x and y, turned by its rotation about z (counter-clockwise), and
// mapped through the main camera to screen pixels, then by `Placement` to the output's pixels (the
// letterbox). The material's colour and alpha tint it; its texture offset and scale pick a rectangle of
// the texture measured from the texture's top-left corner, so that cell (i, j) of an n x n sheet, in
// reading order from the top left, is offset (i / n, j / n) with scale (1 / n, 1 / n).
//
// Drawing is split in two so that a window can redraw only what changed: layout() turns the draw list into
// quads, changes() compares two layouts, draw() paints quads, all of them or those that touch a rectangle.
class SceneDrawer {
public:
    // Screen pixels to output pixels.
    struct Placement {
        float scale = 1;
        float x = 0;
        float y = 0;
    };
    struct Rect {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
        bool touches(const Rect& o) const {
            return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
        }
        long area() const { return static_cast<long>(w) * h; }
    };
    struct Quad {
        const PictureRenderer* renderer;
        const Texture* texture;
        std::array<float, 8> xy; // output pixels: top-left, top-right, bottom-right, bottom-left
        std::array<float, 4> uv; // u0, v0, u1, v1
        std::uint32_t rgba;      // tint
        float rasterW;           // output pixels the whole texture covers
        float rasterH;
        float naturalW; // and would cover at scale 1: its design size
        float naturalH;
        Rect bounds;        // output pixels, rounded outwards
        std::uint64_t look; // everything above and the draw order's keys, hashed
    };

    // `rasterDir` as for PictureCache.
    SceneDrawer(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string rasterDir = {});

    static std::vector<Quad> layout(const Runtime& runtime, const std::vector<PictureRenderer*>& list);
    // The same into `quads`, reusing its memory frame after frame.
    static void layout(const Runtime& runtime, const std::vector<PictureRenderer*>& list,
                       const Placement& placement, std::vector<Quad>& quads);
    // Where two layouts differ, in output pixels: what appeared, vanished, moved or changed its look, with
    // its place in both; touching rectangles merged. Empty when the frames are alike.
    static std::vector<Rect> changes(const std::vector<Quad>& before, const std::vector<Quad>& after);

    // Paints the quads back to front; with a clip, only those that touch it, inside it.
    void draw(const std::vector<Quad>& quads);
    void draw(const std::vector<Quad>& quads, const Rect& clip);

    PictureCache& pictures() { return pictures_; }
    const PictureCache& pictures() const { return pictures_; }

private:
    void paint(const Quad& quad);

    SDL_Renderer* renderer_;
    PictureCache pictures_;
};

} // namespace glint
