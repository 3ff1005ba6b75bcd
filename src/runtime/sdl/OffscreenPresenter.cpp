/*
 * Renders a scene into an ARGB surface in memory, which can then be read pixel by pixel or written
 * out as a PNG. Each present() first brings the surface to the screen's size, then draws; the
 * readers use whatever surface that left behind. Surface, renderer and drawer depend on one
 * another, so resize() alone builds and tears them down.
 */
#include "runtime/sdl/OffscreenPresenter.h"

#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/sdl/SceneDrawer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace glint {

namespace {
// A new file beside `path`, named in `temporary`. O_EXCL follows no link and takes no file that is already
// there.
int createBeside(const std::string& path, std::string& temporary) {
    int fd = -1;
    // Only a name already taken moves on to the next number; any other error ends the loop, with
    // errno left for savePng() to report.
    for (int n = 0; fd < 0 && n < 100; ++n) {
        temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Writes the surface into `fd` as PNG and closes it; why that failed, or nothing.
std::string writePng(SDL_Surface* surface, int fd) {
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        // Read before close(), which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        return why;
    }
    // Relies on errno being zeroed before the calls it explains: zero then means that none of them
    // set it, and the given text is used.
    const auto reason = [](const std::string& otherwise) {
        return errno != 0 ? std::string(std::strerror(errno)) : otherwise;
    };
    std::string why;
    SDL_RWops* out = SDL_RWFromFP(file, SDL_FALSE);
    errno = 0;
    const bool encoded = out && IMG_SavePNG_RW(surface, out, 0) == 0;
    // The encoder does not notice every failed write; the stream's error flag does.
    if (!encoded || std::fflush(file) != 0 || std::ferror(file))
        why = reason(encoded ? "cannot write the file" : IMG_GetError());
    if (out)
        SDL_RWclose(out); // the file stays open
    errno = 0;
    // Closing flushes what is still buffered, so a write can fail as late as here; an earlier
    // reason is kept.
    if (std::fclose(file) != 0 && why.empty())
        why = reason("cannot write the file");
    return why;
}
} // namespace

OffscreenPresenter::OffscreenPresenter(std::string assetsDir, Log& log)
    : assetsDir_(std::move(assetsDir)), log_(log) {}

OffscreenPresenter::~OffscreenPresenter() {
    resize(0, 0);
}

void OffscreenPresenter::resize(int width, int height) {
    // Torn down in reverse of creation: the drawer uses the renderer, and the renderer draws into
    // the surface.
    drawer_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
    // Cleared before the early return and the throw below, so that no later call frees them twice.
    renderer_ = nullptr;
    surface_ = nullptr;
    if (width <= 0 || height <= 0)
        return;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_)
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Also catches a failed surface, since the renderer is then still null.
    if (!renderer_)
        throw std::runtime_error(std::string("cannot draw offscreen: ") + SDL_GetError());
    drawer_ = std::make_unique<SceneDrawer>(renderer_, assetsDir_, log_);
}

void OffscreenPresenter::present(Runtime& runtime) {
    const int width = runtime.screenWidth();
    const int height = runtime.screenHeight();
    tooLarge_ = width > LARGEST_SIDE || height > LARGEST_SIDE;
    // Drops the previous frame too, so pixel() gives 0 rather than stale colours. A side of 4096
    // is still drawn, 4097 is not.
    if (tooLarge_)
        resize(0, 0);
    else if (!surface_ || surface_->w != width || surface_->h != height)
        resize(width, height);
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
    // The pitch counts bytes and may exceed width * 4, so the row is found in bytes before x is
    // counted in pixels.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

bool OffscreenPresenter::savePng(const std::string& path, std::string& error) const {
    if (!surface_) {
        error = tooLarge_ ? "the screen is larger than " + std::to_string(LARGEST_SIDE) + " pixels a side"
                          : "nothing drawn yet";
        return false;
    }
    std::string temporary;
    const int fd = createBeside(path, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The descriptor is closed on every path through writePng(), so the rename moves a finished
    // file.
    std::string why = writePng(surface_, fd);
    if (why.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        why = std::strerror(errno);
    if (why.empty())
        return true;
    ::unlink(temporary.c_str());
    error = why;
    return false;
}

} // namespace glint
