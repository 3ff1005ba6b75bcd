#pragma once

#include "runtime/Presenter.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace glint {

class Log;
class PictureCache;
class SceneDrawer;

// Draws the scene with SDL's software renderer into memory, at the run time's screen size: screenshots
// and tests with no display. Needs no SDL_Init. Headless runs call present() only when they want a
// picture, rather than installing it as the run time's presenter.
class OffscreenPresenter : public Presenter {
public:
    OffscreenPresenter(std::string assetsDir, Log& log);
    OffscreenPresenter(const OffscreenPresenter&) = delete;
    OffscreenPresenter& operator=(const OffscreenPresenter&) = delete;
    ~OffscreenPresenter() override;

    void present(Runtime& runtime) override;

    int width() const;
    int height() const;
    // 0xAARRGGBB of the last frame; 0 outside it.
    std::uint32_t pixel(int x, int y) const;
    // The last frame as a PNG file; false (and a log line) when it cannot be written.
    bool savePng(const std::string& path) const;
    // Null before the first frame.
    const PictureCache* pictures() const;

private:
    void resize(int width, int height);

    std::string assetsDir_;
    Log& log_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneDrawer> drawer_;
};

} // namespace glint
