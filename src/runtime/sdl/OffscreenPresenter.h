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
    // A larger screen is not drawn: 4096 x 4096 is 64 MB of pixels, and any phone's or 4K monitor's
    // screen fits.
    static constexpr int LARGEST_SIDE = 4096;

    OffscreenPresenter(std::string assetsDir, Log& log);
    OffscreenPresenter(const OffscreenPresenter&) = delete;
    OffscreenPresenter& operator=(const OffscreenPresenter&) = delete;
    ~OffscreenPresenter() override;

    void present(Runtime& runtime) override;

    int width() const;
    int height() const;
    // 0xAARRGGBB of the last frame; 0 outside it.
    std::uint32_t pixel(int x, int y) const;
    // The last frame as a PNG file, written beside `path` and renamed into place: nobody finds half a
    // picture there, and a symbolic link at `path` is replaced rather than followed. False, with the
    // reason in `error`, when it cannot be written.
    bool savePng(const std::string& path, std::string& error) const;
    // Null before the first frame.
    const PictureCache* pictures() const;

private:
    void resize(int width, int height);

    std::string assetsDir_;
    Log& log_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneDrawer> drawer_;
    bool tooLarge_ = false; // the last frame was not drawn: the screen is larger than LARGEST_SIDE
};

} // namespace glint
