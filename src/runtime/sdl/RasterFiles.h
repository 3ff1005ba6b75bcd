#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace glint {

// SVG rasters kept on disk between runs, so that a start-up loads the pictures it drew the last time
// instead of rasterising them again (the page background alone takes 50 ms of CPU). A raster is found by
// the SVG's bytes and its size in pixels, so a changed picture or another window size makes new files. The
// folder is kept within `limit` bytes, the least recently used files going first. A raster that cannot be
// read or written only means rasterising again.
class RasterFiles {
public:
    // With an empty folder nothing is kept. The folder is made when missing (its parent is not), and it and
    // its files are for the owner alone.
    explicit RasterFiles(std::string folder);

    std::uintmax_t limit = 64u << 20;

    // The raster of `svg` at width x height in ARGB8888, owned by the caller, or null.
    SDL_Surface* find(const std::vector<char>& svg, int width, int height) const;
    // Keeps an ARGB8888 raster of `svg`.
    void keep(const std::vector<char>& svg, SDL_Surface* raster) const;

private:
    std::string path(const std::vector<char>& svg, int width, int height) const;
    void prune() const;

    std::string folder_;
};

} // namespace glint
