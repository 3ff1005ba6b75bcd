#pragma once

#include "runtime/DesignFrame.h"
#include "runtime/Presenter.h"
#include "runtime/sdl/SceneDrawer.h"

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace glint {

class Log;

// The game's window, with the game's icon. It opens hidden and shows itself once the first frame is drawn,
// at the design frame's shape and about 90 % of the display's height, resizable up to the displays' size, at
// full resolution on HiDPI screens. It never draws larger than the displays: stretched beyond them (where no
// window manager holds it to its maximum size), it asks itself back to their size and onto them, and draws
// nothing until it is. Fullscreen is the window manager's; where none runs that would make a window
// fullscreen (a bare X server, a kiosk), SDL would take the window for fullscreen while it kept its size, so
// the window covers its display by itself instead. The screen size the game reads is fixed at start-up (the
// drawable size in pixels; in fullscreen the largest frame-shaped part of it); later resizes and fullscreen
// letterbox that picture, keeping its aspect, at the size the window really has after each change, and
// windowToScreen() maps pointer positions back through the letterbox.
//
// Drawing happens only when something on screen changed. By default SDL's software renderer draws into
// the window's own surface and repaints only the rectangles that changed, which keeps a still or slowly
// changing board nearly free even where OpenGL is a software rasteriser (Xvfb, remote desktops). With
// `gpu` (GameApp sets it when SDL_RENDER_DRIVER names a GPU driver) an accelerated renderer with vsync
// redraws whole frames instead. A minimised window draws nothing.
class WindowPresenter : public Presenter {
public:
    struct Options {
        std::string title = "Glintfall";
        std::string assetsDir;
        std::string rasterDir; // where large rasters are kept for the next start (see RasterFiles)
        bool fullscreen = false;
        bool gpu = false;
        int designWidth = DesignFrame::WIDTH;
        int designHeight = DesignFrame::HEIGHT;
        float displayShare = 0.9f; // window height as a share of the display's usable height
        int width = 0;             // window size in points; 0 takes it from the display
        int height = 0;
    };

    // The window's icon, under the assets folder, and its size in pixels.
    static constexpr const char* ICON = "art/icon.svg";
    static constexpr int ICON_SIZE = 128;

    // Throws std::runtime_error when no window or renderer can be made.
    WindowPresenter(Options options, Log& log);
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;
    ~WindowPresenter() override;

    // What Runtime::setScreenSize should get: the picture's size in pixels.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // A position in window coordinates (as mouse events give them) in screen pixels.
    void windowToScreen(float windowX, float windowY, float& x, float& y) const;

    void present(Runtime& runtime) override;
    // The next present repaints everything (resized).
    void invalidate() { dirty_ = true; }
    // The window lost what it showed (shown again, uncovered): the next present shows the picture again.
    void expose();
    // Whether the next present would draw even if the scene has not changed.
    bool needsPaint() const { return dirty_ || exposed_; }
    // Takes the window off the screen for good; nothing is drawn any more.
    void hide();
    // After the renderer lost its textures.
    void resetPictures();
    void setMinimised(bool minimised);
    bool minimised() const { return minimised_; }
    void toggleFullscreen();
    void setFullscreen(bool on);
    bool fullscreen() const;

    std::uint32_t windowId() const;
    SDL_Window* window() const { return window_; }
    const std::string& rendererName() const { return rendererName_; }
    bool shown() const { return shown_; }
    // The pixels drawn into (0 before the first frame).
    int outputWidth() const;
    int outputHeight() const;
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    std::uint64_t framesSkipped() const { return framesSkipped_; }
    // Memory the pictures take now.
    std::size_t pictureBytes() const;

private:
    void setIcon();
    bool fitDisplays();
    bool prepare();
    void push(const std::vector<SDL_Rect>& rects);
    void place(int outputW, int outputH);
    void paintAll(const std::vector<SceneDrawer::Quad>& quads);
    void paintChanges(const std::vector<SceneDrawer::Quad>& quads, std::vector<SceneDrawer::Rect>& rects);

    Log& log_;
    std::string assetsDir_;
    std::string rasterDir_;
    bool gpu_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // the window's, when drawing in software
    int surfaceWidth_ = 0;           // its size when its renderer was made
    int surfaceHeight_ = 0;
    std::unique_ptr<SceneDrawer> drawer_;
    std::string rendererName_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    SceneDrawer::Placement placement_;
    SceneDrawer::Rect viewport_;
    std::vector<SceneDrawer::Quad> onScreen_;
    std::vector<SceneDrawer::Quad> next_;
    bool dirty_ = true;
    bool exposed_ = false;
    bool shown_ = false;
    bool hidden_ = false;
    bool oversized_ = false;
    bool minimised_ = false;
    bool coversDisplay_ = false; // fullscreen of its own, and where it stood before
    SDL_Rect windowed_{0, 0, 0, 0};
    int drawnWidth_ = 0; // the output size of the last frame drawn, for the log
    int drawnHeight_ = 0;
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t framesSkipped_ = 0;
};

} // namespace glint
