#include "runtime/sdl/WindowPresenter.h"

#include "runtime/Log.h"
#include "runtime/Runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#if GLINT_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace glint {

namespace {
// The largest rectangle of the design frame's shape inside w x h.
void fitFrame(int w, int h, int designW, int designH, int& outW, int& outH) {
    if (static_cast<long>(w) * designH > static_cast<long>(h) * designW) {
        outH = h;
        outW = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * designW / designH)));
    } else {
        outW = w;
        outH = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * designH / designW)));
    }
}

SDL_Rect sdlRect(const SceneDrawer::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// The bounds of every display together: no window needs to be drawn larger.
SDL_Rect displaysBounds() {
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0)
            continue;
        if (all.w == 0)
            all = r;
        else
            SDL_UnionRect(&all, &r, &all);
    }
    if (all.w <= 0 || all.h <= 0)
        all = {0, 0, 16384, 16384}; // no display said how large it is
    return all;
}

// Whether a window manager will make the window fullscreen when SDL asks it to. SDL asks through the
// freedesktop window-manager conventions and takes the window for fullscreen at once; with no window
// manager that follows them (a bare X server, a kiosk) nothing changes the window, and SDL's sizes are
// then the display's while the window keeps its own.
bool managerMakesFullscreen(SDL_Window* window) {
#if GLINT_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullscreen == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &left, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, fullscreen) != atoms + count;
    }
    if (data)
        XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

SceneDrawer::Rect intersect(const SceneDrawer::Rect& a, const SceneDrawer::Rect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
} // namespace

WindowPresenter::WindowPresenter(Options options, Log& log)
    : log_(log), assetsDir_(options.assetsDir), rasterDir_(options.rasterDir), gpu_(options.gpu) {
    int width = options.width;
    int height = options.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, options.designWidth, options.designHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            SDL_GetDisplayBounds(0, &usable);
        const int tall = std::max(200, static_cast<int>(std::lround(usable.h * options.displayShare)));
        fitFrame(usable.w, tall, options.designWidth, options.designHeight, width, height);
    }
    // Without this SDL backs the window's surface with an OpenGL texture, which on a software OpenGL
    // costs more than the drawing itself.
    if (!gpu_)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    setIcon();
    SDL_SetWindowMinimumSize(window_, options.designWidth / 4, options.designHeight / 4);
    const SDL_Rect displays = displaysBounds();
    SDL_SetWindowMaximumSize(window_, displays.w, displays.h);
    if (options.fullscreen)
        setFullscreen(true);

    int outputW = width;
    int outputH = height;
    if (gpu_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer_, &info);
            rendererName_ = info.name ? info.name : "gpu";
            SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
            drawer_ = std::make_unique<SceneDrawer>(renderer_, assetsDir_, log_, rasterDir_);
        } else {
            log_.warning(std::string("window: no GPU renderer (") + SDL_GetError() +
                         "); drawing in software");
            gpu_ = false;
        }
    }
    if (!gpu_) {
        if (!prepare()) {
            SDL_DestroyWindow(window_);
            throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
        }
        rendererName_ = "software";
        outputW = surface_->w;
        outputH = surface_->h;
    }
    if (options.fullscreen)
        fitFrame(outputW, outputH, options.designWidth, options.designHeight, screenWidth_, screenHeight_);
    else {
        screenWidth_ = outputW;
        screenHeight_ = outputH;
    }
    place(outputW, outputH);
}

void WindowPresenter::setIcon() {
    // The icon that packaging installs for the desktop's menus, so that the task bar and Alt+Tab show the
    // same picture.
    const std::string path = assetsDir_ + "/" + ICON;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* icon = file ? IMG_LoadSizedSVG_RW(file, ICON_SIZE, ICON_SIZE) : nullptr;
    if (file)
        SDL_RWclose(file);
    if (!icon) {
        log_.warning(std::string("window: no icon: ") + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

WindowPresenter::~WindowPresenter() {
    drawer_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
}

void WindowPresenter::place(int outputW, int outputH) {
    if (screenWidth_ <= 0 || screenHeight_ <= 0)
        return;
    const float scale = std::min(static_cast<float>(outputW) / static_cast<float>(screenWidth_),
                                 static_cast<float>(outputH) / static_cast<float>(screenHeight_));
    const int w = static_cast<int>(std::lround(static_cast<float>(screenWidth_) * scale));
    const int h = static_cast<int>(std::lround(static_cast<float>(screenHeight_) * scale));
    viewport_ = {(outputW - w) / 2, (outputH - h) / 2, w, h};
    placement_ = {scale, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y)};
}

bool WindowPresenter::fitDisplays() {
    // A window manager keeps the window within its maximum size; without one (or with one that ignores
    // it) a program can stretch it to any size, and its surface would take width x height x 4 bytes.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect displays = displaysBounds();
    if (w <= displays.w && h <= displays.h) {
        oversized_ = false;
        return true;
    }
    if (!oversized_)
        log_.warning("window: " + std::to_string(w) + " x " + std::to_string(h) +
                     " is larger than the displays; it is drawn at most at " + std::to_string(displays.w) +
                     " x " + std::to_string(displays.h));
    oversized_ = true;
    w = std::min(w, displays.w);
    h = std::min(h, displays.h);
    SDL_SetWindowSize(window_, w, h);
    // And onto the displays: grown from where it stood, it would keep that corner and hang off their far
    // edges.
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_SetWindowPosition(window_, std::clamp(x, displays.x, displays.x + displays.w - w),
                          std::clamp(y, displays.y, displays.y + displays.h - h));
    SDL_GetWindowSize(window_, &w, &h);
    return w <= displays.w && h <= displays.h;
}

bool WindowPresenter::prepare() {
    if (!fitDisplays())
        return false;
    int outputW = 0;
    int outputH = 0;
    if (gpu_) {
        SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    } else {
        // The window's surface is made anew after every resize, and its renderer with it. The new surface
        // may come back at the old one's address, so its size tells too: a renderer kept for it would
        // still clip to the old size.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface)
            return false;
        if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_ ||
            !renderer_) {
            drawer_.reset();
            if (renderer_)
                SDL_DestroyRenderer(renderer_);
            surface_ = surface;
            surfaceWidth_ = surface->w;
            surfaceHeight_ = surface->h;
            renderer_ = SDL_CreateSoftwareRenderer(surface_);
            if (!renderer_)
                return false;
            drawer_ = std::make_unique<SceneDrawer>(renderer_, assetsDir_, log_, rasterDir_);
            dirty_ = true;
        }
        outputW = surface_->w;
        outputH = surface_->h;
    }
    const SceneDrawer::Placement before = placement_;
    place(outputW, outputH);
    if (before.scale != placement_.scale || before.x != placement_.x || before.y != placement_.y)
        dirty_ = true;
    return true;
}

void WindowPresenter::windowToScreen(float windowX, float windowY, float& x, float& y) const {
    int winW = 1;
    int winH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    int outW = winW;
    int outH = winH;
    if (gpu_)
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    else if (surface_) {
        outW = surface_->w;
        outH = surface_->h;
    }
    const float px = windowX * static_cast<float>(outW) / static_cast<float>(std::max(1, winW));
    const float py = windowY * static_cast<float>(outH) / static_cast<float>(std::max(1, winH));
    x = (px - placement_.x) / placement_.scale;
    y = (py - placement_.y) / placement_.scale;
}

void WindowPresenter::paintAll(const std::vector<SceneDrawer::Quad>& quads) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect clip = sdlRect(viewport_);
    SDL_RenderSetClipRect(renderer_, &clip);
    drawer_->draw(quads);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!gpu_)
        SDL_RenderFlush(renderer_);
    push({});
}

void WindowPresenter::push(const std::vector<SDL_Rect>& rects) {
    // The first frame is drawn before the window is shown, so that the first thing on screen is the
    // finished picture.
    if (!shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
    }
    if (gpu_)
        SDL_RenderPresent(renderer_);
    else if (exposed_ || rects.empty())
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    exposed_ = false;
}

void WindowPresenter::paintChanges(const std::vector<SceneDrawer::Quad>& quads,
                                   std::vector<SceneDrawer::Rect>& rects) {
    std::vector<SDL_Rect> update;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SceneDrawer::Rect& changed : rects) {
        const SceneDrawer::Rect r = intersect(changed, viewport_);
        if (r.empty())
            continue;
        const SDL_Rect clip = sdlRect(r);
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_RenderFillRect(renderer_, &clip);
        drawer_->draw(quads, r);
        update.push_back(clip);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderFlush(renderer_);
    if (!update.empty())
        push(update);
}

void WindowPresenter::present(Runtime& runtime) {
    if (minimised_ || hidden_ || !prepare())
        return;
    std::vector<SceneDrawer::Quad>& quads = next_;
    SceneDrawer::layout(runtime, runtime.drawList(), placement_, quads);
    std::vector<SceneDrawer::Rect> rects;
    if (!dirty_) {
        rects = SceneDrawer::changes(onScreen_, quads);
        std::erase_if(rects, [this](const SceneDrawer::Rect& r) { return intersect(r, viewport_).empty(); });
        if (rects.empty()) {
            ++framesSkipped_;
            onScreen_.swap(next_);
            if (exposed_)
                push({}); // the surface still holds the picture that the window lost
            return;
        }
    }
    if (dirty_ || gpu_)
        paintAll(quads);
    else
        paintChanges(quads, rects);
    onScreen_.swap(next_);
    dirty_ = false;
    ++framesDrawn_;
    if (outputWidth() != drawnWidth_ || outputHeight() != drawnHeight_) {
        drawnWidth_ = outputWidth();
        drawnHeight_ = outputHeight();
        log_.debug("window: drawn at " + std::to_string(drawnWidth_) + " x " + std::to_string(drawnHeight_));
    }
}

void WindowPresenter::expose() {
    // A GPU's back buffer is undefined after it was presented; the window's surface is not.
    if (gpu_)
        dirty_ = true;
    else
        exposed_ = true;
}

void WindowPresenter::hide() {
    SDL_HideWindow(window_);
    hidden_ = true;
}

int WindowPresenter::outputWidth() const {
    int w = surfaceWidth_;
    if (gpu_)
        SDL_GetRendererOutputSize(renderer_, &w, nullptr);
    return w;
}

int WindowPresenter::outputHeight() const {
    int h = surfaceHeight_;
    if (gpu_)
        SDL_GetRendererOutputSize(renderer_, nullptr, &h);
    return h;
}

std::size_t WindowPresenter::pictureBytes() const {
    return drawer_ ? drawer_->pictures().bytes() : 0;
}

void WindowPresenter::resetPictures() {
    if (drawer_)
        drawer_->pictures().clear();
    dirty_ = true;
}

void WindowPresenter::setMinimised(bool minimised) {
    minimised_ = minimised;
    if (!minimised)
        dirty_ = true;
}

bool WindowPresenter::fullscreen() const {
    return coversDisplay_ ||
           (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowPresenter::toggleFullscreen() {
    setFullscreen(!fullscreen());
}

void WindowPresenter::setFullscreen(bool on) {
    dirty_ = true;
    if (coversDisplay_ && !on) {
        coversDisplay_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return;
    }
    if (on && !managerMakesFullscreen(window_)) {
        // Where nobody makes the window fullscreen, it is made to cover its display itself, so that its
        // size, SDL's and the one drawn at stay one.
        SDL_Rect display{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0)
            return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        coversDisplay_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log_.warning(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
}

std::uint32_t WindowPresenter::windowId() const {
    return SDL_GetWindowID(window_);
}

} // namespace glint
