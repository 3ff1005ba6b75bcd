#include "runtime/sdl/OffscreenPresenter.h"

#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/sdl/SceneDrawer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace glint {

OffscreenPresenter::OffscreenPresenter(std::string assetsDir, Log& log)
    : assetsDir_(std::move(assetsDir)), log_(log) {}

OffscreenPresenter::~OffscreenPresenter() {
    resize(0, 0);
}

void OffscreenPresenter::resize(int width, int height) {
    drawer_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
    if (width <= 0 || height <= 0)
        return;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_)
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_)
        throw std::runtime_error(std::string("cannot draw offscreen: ") + SDL_GetError());
    drawer_ = std::make_unique<SceneDrawer>(renderer_, assetsDir_, log_);
}

void OffscreenPresenter::present(Runtime& runtime) {
    if (!surface_ || surface_->w != runtime.screenWidth() || surface_->h != runtime.screenHeight())
        resize(runtime.screenWidth(), runtime.screenHeight());
    if (!renderer_)
        return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    drawer_->draw(SceneDrawer::layout(runtime, runtime.drawList()));
    SDL_RenderPresent(renderer_);
}

const PictureCache* OffscreenPresenter::pictures() const {
    return drawer_ ? &drawer_->pictures() : nullptr;
}

int OffscreenPresenter::width() const {
    return surface_ ? surface_->w : 0;
}

int OffscreenPresenter::height() const {
    return surface_ ? surface_->h : 0;
}

std::uint32_t OffscreenPresenter::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h)
        return 0;
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

bool OffscreenPresenter::savePng(const std::string& path) const {
    if (!surface_) {
        log_.warning("screenshot: nothing drawn yet for " + path);
        return false;
    }
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        log_.warning("screenshot: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

} // namespace glint
