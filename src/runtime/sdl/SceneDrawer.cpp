/*
 * Turns the picture renderers into quads in output pixels, finds which areas differ between two
 * such lists, and paints them through the picture cache. Each quad carries its corners, the raster
 * size to ask for and a hash of its look; changes compares the hashes, so it never has to read a
 * pixel. A caller lays out the scene, compares it with the quads of the frame before and draws
 * either everything or what touches a rectangle. Quads are painted in list order, later ones on
 * top.
 */
#include "runtime/sdl/SceneDrawer.h"

#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace glint {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
// Beyond this many rectangles, or this share of the output, one rectangle around them all is cheaper.
constexpr std::size_t MAX_RECTS = 24;

// Not for security: a quick mix that makes a changed value change the whole word.
class Hash {
public:
    // Each value is mixed into the state left by those before it, so the order of the calls
    // matters.
    void add(std::uint64_t v) {
        h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    // Hashes the bits, so the smallest movement counts as a change. 0 and -0 differ too, which
    // costs at most a needless repaint.
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// fmod keeps the sign, hence the negative cases: 450 becomes 90 and gives exactly 0, where
// std::cos would leave a tiny remainder that tilts the edges.
float cosDegrees(float degrees) {
    // Exact at whole quarter turns, so an unturned picture keeps its exact size.
    const float r = std::fmod(degrees, 360.0f);
    if (r == 0)
        return 1;
    if (r == 90 || r == -270 || r == -90 || r == 270)
        return 0;
    if (r == 180 || r == -180)
        return -1;
    return std::cos(r * DEG);
}
float sinDegrees(float degrees) {
    // sin(d) = cos(d - 90), which carries the exact quarter turns over: 180 asks for the cosine of
    // 90 and gets 0.
    return cosDegrees(degrees - 90);
}

// Clamped before scaling, so a colour outside 0 to 1 cannot wrap round in 8 bits; 0.5 becomes 128.
std::uint8_t channel(float f) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
}

// The smallest rectangle around both, gap included: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0,
// 30, 15}.
SceneDrawer::Rect unite(const SceneDrawer::Rect& a, const SceneDrawer::Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w);
    const int y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string rasterDir)
    : renderer_(renderer), pictures_(renderer, std::move(assetsDir), log, std::move(rasterDir)) {}

std::vector<SceneDrawer::Quad> SceneDrawer::layout(const Runtime& runtime,
                                                   const std::vector<PictureRenderer*>& list) {
    std::vector<Quad> quads;
    layout(runtime, list, Placement{}, quads);
    return quads;
}

// Refills the caller's vector, so its memory is reused from frame to frame. It is cleared first:
// without a camera the result is empty, not the previous frame's. Pictures that would show nothing
// get no quad, so one that fades out counts as gone in changes.
void SceneDrawer::layout(const Runtime& runtime, const std::vector<PictureRenderer*>& list,
                         const Placement& placement, std::vector<Quad>& quads) {
    quads.clear();
    const Camera* camera = runtime.mainCamera();
    if (!camera)
        return;
    quads.reserve(list.size());
    // Output pixels per design pixel (a hundredth of a world unit), across and down.
    const float halfH = camera->orthographicSize;
    // The view is 2 * halfH world units tall, which is halfH * 200 design pixels. With an
    // orthographicSize of 3.6 that is 720, so a screen 1440 pixels high at placement scale 1 gives
    // 2 output pixels per design pixel.
    const float halfW = halfH * camera->aspect();
    const float designX =
        halfW > 0 ? static_cast<float>(runtime.screenWidth()) / (halfW * 200) * placement.scale : 0;
    const float designY =
        halfH > 0 ? static_cast<float>(runtime.screenHeight()) / (halfH * 200) * placement.scale : 0;
    for (const PictureRenderer* r : list) {
        const Material& m = r->material;
        // A zero textureScale must not get past here, as the raster size below is divided by it.
        if (m.color.a <= 0 || m.textureScale.x == 0 || m.textureScale.y == 0)
            continue;
        const SceneObject& o = r->object();
        const SceneObject::Pose pose = o.pose();
        const Vec3 centre = pose.position;
        const Vec3 rotation = pose.rotation;
        const Vec3 scale = pose.scale;
        // Turns about y and x are drawn flat, as a narrowing by the cosine: 60 degrees halves the
        // width. Past 90 the half size goes negative and swaps the corners, which paint sees as a
        // mirrored picture. Edge on, it is zero and skipped.
        const float hw = r->width * scale.x * cosDegrees(rotation.y) * 0.5f;
        const float hh = r->height * scale.y * cosDegrees(rotation.x) * 0.5f;
        if (std::abs(hw) < 1e-6f || std::abs(hh) < 1e-6f)
            continue;

        Quad q{};
        q.renderer = r;
        q.texture = m.mainTexture;
        // Corners top-left, top-right, bottom-right, bottom-left, turned counter-clockwise about z.
        const float c = cosDegrees(rotation.z);
        const float s = sinDegrees(rotation.z);
        const float corners[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float lx = corners[i][0];
            const float ly = corners[i][1];
            const Vec3 p = camera->worldToScreen({centre.x + lx * c - ly * s, centre.y + lx * s + ly * c, 0});
            const float px = placement.x + p.x * placement.scale;
            const float py = placement.y + p.y * placement.scale;
            q.xy[static_cast<std::size_t>(i * 2)] = px;
            q.xy[static_cast<std::size_t>(i * 2 + 1)] = py;
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
        if (!(x1 - x0 < 1e6f && y1 - y0 < 1e6f))
            continue; // a degenerate camera
        // Rounded outwards with a pixel to spare on each side, for the rounding in paint. A span
        // from 10.4 to 20.2 gives x = 9 and w = 21 - 10 + 2 = 13.
        q.bounds = {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                    static_cast<int>(std::ceil(x1) - std::floor(x0)) + 2,
                    static_cast<int>(std::ceil(y1) - std::floor(y0)) + 2};
        q.uv = {m.textureOffset.x, m.textureOffset.y, m.textureOffset.x + m.textureScale.x,
                m.textureOffset.y + m.textureScale.y};
        // Alpha sits in the low byte, so a shift by 8 leaves the 0xRRGGBB tint the cache takes:
        // 0xFF8000FF becomes 0xFF8000.
        q.rgba = static_cast<std::uint32_t>(channel(m.color.r)) << 24 |
                 static_cast<std::uint32_t>(channel(m.color.g)) << 16 |
                 static_cast<std::uint32_t>(channel(m.color.b)) << 8 | channel(m.color.a);
        // Measured along the top and left edges, so turning a picture does not change the raster
        // size it asks for.
        const float drawnW = std::hypot(q.xy[2] - q.xy[0], q.xy[3] - q.xy[1]);
        const float drawnH = std::hypot(q.xy[6] - q.xy[0], q.xy[7] - q.xy[1]);
        // The cache wants the size of the whole sheet: a cell with a textureScale of 0.25 drawn 64
        // pixels wide asks for 256.
        q.rasterW = drawnW / std::abs(m.textureScale.x);
        q.rasterH = drawnH / std::abs(m.textureScale.y);
        // Leaves out the object's own scale, so a tween on it moves the drawn size but not the
        // natural one.
        q.naturalW = static_cast<float>(q.texture->width) * designX;
        q.naturalH = static_cast<float>(q.texture->height) * designY;

        // Whatever alters the painted result has to go into this hash: changes treats equal looks
        // as unchanged and would leave old pixels standing.
        Hash h;
        h.add(q.texture);
        h.add(q.texture->version); // new whenever the name is given another picture
        for (float f : q.xy)
            h.add(f);
        for (float f : q.uv)
            h.add(f);
        h.add(static_cast<std::uint64_t>(q.rgba));
        // The sort keys: a picture that moves in the drawing order is a change where it is.
        h.add(static_cast<std::uint64_t>(runtime.sortingLayerIndex(r->sortingLayer)) << 32 |
              static_cast<std::uint32_t>(r->order));
        // The corners were projected with z = 0, so depth is not in them.
        h.add(centre.z);
        q.look = h.value();
        quads.push_back(q);
    }
}

// A changed picture adds both its old and its new bounds, so that the place it left is repainted
// too. From A B C to A C D, A matches in the first loop, C is found in the map, D is new and B is
// left over, which gives the bounds of D and B if A and C look the same.
std::vector<SceneDrawer::Rect> SceneDrawer::changes(const std::vector<Quad>& before,
                                                    const std::vector<Quad>& after) {
    std::vector<Rect> rects;
    // Mostly the same pictures in the same order: compare pairwise up to the first difference.
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same].renderer == after[same].renderer) {
        if (before[same].look != after[same].look) {
            rects.push_back(before[same].bounds);
            rects.push_back(after[same].bounds);
        }
        ++same;
    }
    // Points into before, which stays untouched while the map lives.
    std::unordered_map<const PictureRenderer*, const Quad*> old;
    for (std::size_t i = same; i < before.size(); ++i)
        old.emplace(before[i].renderer, &before[i]);
    for (std::size_t i = same; i < after.size(); ++i) {
        const Quad& q = after[i];
        auto it = old.find(q.renderer);
        if (it == old.end()) {
            rects.push_back(q.bounds);
            continue;
        }
        if (it->second->look != q.look) {
            rects.push_back(it->second->bounds);
            rects.push_back(q.bounds);
        }
        // Taken out once matched, so what remains at the end are the pictures that have gone.
        old.erase(it);
    }
    for (const auto& [renderer, q] : old)
        rects.push_back(q->bounds);

    // Merge touching rectangles until none touch; past a handful, one around them all.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].touches(rects[j])) {
                    // The search starts again after each merge, as the grown rectangle may now
                    // touch one already passed. Each merge shortens the list, so this ends.
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    if (rects.size() > MAX_RECTS) {
        Rect all = rects.front();
        for (const Rect& r : rects)
            all = unite(all, r);
        rects.assign(1, all);
    }
    return rects;
}

void SceneDrawer::paint(const Quad& q) {
    const PictureCache::Picture picture =
        pictures_.get(*q.texture, q.rasterW, q.rasterH, q.naturalW, q.naturalH, q.rgba >> 8);
    if (!picture.texture)
        return;
    // A tint already in the pixels must not be applied again, so the modulation is then white;
    // otherwise the colour goes on here.
    const bool baked = picture.tint == (q.rgba >> 8);
    const Uint8 r = baked ? 255 : static_cast<Uint8>(q.rgba >> 24);
    const Uint8 g = baked ? 255 : static_cast<Uint8>(q.rgba >> 16);
    const Uint8 b = baked ? 255 : static_cast<Uint8>(q.rgba >> 8);
    const Uint8 a = static_cast<Uint8>(q.rgba);
    SDL_SetTextureBlendMode(picture.texture,
                            picture.opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

    // Upright pictures (nearly all) are copies, unscaled when the raster has the drawn size: far cheaper in
    // software than triangles.
    const float tlx = q.xy[0], tly = q.xy[1], trx = q.xy[2], try_ = q.xy[3], blx = q.xy[6], bly = q.xy[7];
    // Compares the corners, not the angle, so a half turn passes as well: it shows up as both axes
    // reversed and is drawn with two flips.
    if (std::abs(tly - try_) < 0.01f && std::abs(tlx - blx) < 0.01f) {
        int flip = SDL_FLIP_NONE;
        float u0 = q.uv[0], v0 = q.uv[1], u1 = q.uv[2], v1 = q.uv[3];
        // A mirrored quad and a reversed texture range cancel out, so only one of the two alone
        // flips the copy.
        if ((trx < tlx) != (u1 < u0))
            flip |= SDL_FLIP_HORIZONTAL;
        if ((bly < tly) != (v1 < v0))
            flip |= SDL_FLIP_VERTICAL;
        const SDL_FRect dst{std::min(tlx, trx), std::min(tly, bly), std::abs(trx - tlx), std::abs(bly - tly)};
        const float pw = static_cast<float>(picture.width);
        const float ph = static_cast<float>(picture.height);
        // Texture fractions become raster pixels: 0.25 to 0.5 of a raster 256 wide is x = 64, w =
        // 64.
        const SDL_Rect src{static_cast<int>(std::lround(std::min(u0, u1) * pw)),
                           static_cast<int>(std::lround(std::min(v0, v1) * ph)),
                           static_cast<int>(std::lround(std::abs(u1 - u0) * pw)),
                           static_cast<int>(std::lround(std::abs(v1 - v0) * ph))};
        if (src.w <= 0 || src.h <= 0)
            return;
        SDL_SetTextureColorMod(picture.texture, r, g, b);
        SDL_SetTextureAlphaMod(picture.texture, a);
        // Less than half a pixel off counts as the same size: a picture 64.3 wide with a source of
        // 64 is copied as 64, on whole pixels, without resampling.
        if (std::abs(dst.w - static_cast<float>(src.w)) < 0.5f &&
            std::abs(dst.h - static_cast<float>(src.h)) < 0.5f) {
            const SDL_Rect at{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                              src.w, src.h};
            if (flip == SDL_FLIP_NONE)
                SDL_RenderCopy(renderer_, picture.texture, &src, &at);
            else
                SDL_RenderCopyEx(renderer_, picture.texture, &src, &at, 0, nullptr,
                                 static_cast<SDL_RendererFlip>(flip));
        } else {
            SDL_RenderCopyExF(renderer_, picture.texture, &src, &dst, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }

    // The modulation stays with the cached texture, possibly from an earlier upright copy. Here
    // the colour travels in the vertices, so it is reset lest both apply.
    SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture.texture, 255);
    const SDL_Color tint{r, g, b, a};
    const float u[4] = {q.uv[0], q.uv[2], q.uv[2], q.uv[0]};
    const float v[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
    SDL_Vertex vertices[4];
    for (std::size_t i = 0; i < 4; ++i)
        vertices[i] = {{q.xy[i * 2], q.xy[i * 2 + 1]}, tint, {u[i], v[i]}};
    // Two triangles sharing the diagonal from top-left to bottom-right.
    static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, picture.texture, vertices, 4, QUAD, 6);
}

// Meant for one call per drawn frame, whichever overload is used, because beginFrame ages the
// cache's rasters.
void SceneDrawer::draw(const std::vector<Quad>& quads) {
    pictures_.beginFrame();
    for (const Quad& q : quads)
        paint(q);
}

// The rectangle only selects: a picture that touches it is painted whole, and the renderer's own
// clip is not set here.
void SceneDrawer::draw(const std::vector<Quad>& quads, const Rect& clip) {
    pictures_.beginFrame();
    for (const Quad& q : quads)
        if (q.bounds.touches(clip))
            paint(q);
}

} // namespace glint
