/*
 * Stores each raster in a file named after a hash of its SVG and its size, and reads it back only
 * if mark, size and length all match. Writing goes through a temporary file and a rename, then
 * prunes the folder by modification time, which a successful find renews. Failures end quietly,
 * with null from find and nothing kept by keep.
 */
#include "runtime/sdl/RasterFiles.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace glint {

namespace {
namespace fs = std::filesystem;

// A file: this mark, the width and height as 32-bit little-endian numbers, then the rows of pixels.
constexpr char MARK[8] = {'G', 'L', 'R', 'A', 'S', 'T', 'E', 'R'};
// 16 bytes: the mark at 0, the width at 8 and the height at 12.
constexpr std::size_t HEADER = sizeof MARK + 8;
constexpr const char* EXTENSION = ".argb";

// Byte by byte, so the file is the same whatever the machine's byte order: 300 (0x12C) becomes 2C
// 01 00 00.
void putLittle(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

std::uint32_t getLittle(const char* at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(at[i]);
    return v;
}
} // namespace

RasterFiles::RasterFiles(std::string folder) : folder_(std::move(folder)) {}

// The size is part of the name, so one SVG can have several rasters side by side. The same bytes
// and size give the same path in every run, which is what lets find meet what keep wrote.
std::string RasterFiles::path(const std::vector<char>& svg, int width, int height) const {
    std::uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
    for (const char ch : svg) {
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001B3ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d", static_cast<unsigned long long>(h), width, height);
    return folder_ + "/" + name + EXTENSION;
}

// A missing file, a foreign one and a truncated one all end as null. The header is checked before
// the surface is made, so a wrong file costs no allocation.
SDL_Surface* RasterFiles::find(const std::vector<char>& svg, int width, int height) const {
    if (folder_.empty() || width <= 0 || height <= 0)
        return nullptr;
    const std::string file = path(svg, width, height);
    std::ifstream in(file, std::ios::binary);
    char header[HEADER];
    if (!in.read(header, HEADER) || std::memcmp(header, MARK, sizeof MARK) != 0 ||
        getLittle(header + 8) != static_cast<std::uint32_t>(width) ||
        getLittle(header + 12) != static_cast<std::uint32_t>(height))
        return nullptr;
    SDL_Surface* raster = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!raster)
        return nullptr;
    // Row by row, because SDL may pad rows: the file holds width * 4 bytes for each, while the
    // surface advances by pitch.
    for (int y = 0; y < height && in; ++y)
        in.read(static_cast<char*>(raster->pixels) + static_cast<std::ptrdiff_t>(y) * raster->pitch,
                static_cast<std::streamsize>(width) * 4);
    // Bytes left over after the last row also make the file invalid, so its length must be exactly
    // 16 + width * height * 4.
    if (!in || in.peek() != std::ifstream::traits_type::eof()) {
        SDL_FreeSurface(raster);
        return nullptr;
    }
    // Used now: the last to go when the folder is pruned.
    std::error_code ignored;
    fs::last_write_time(file, fs::file_time_type::clock::now(), ignored);
    return raster;
}

// The raster is only read here and stays the caller's to free.
void RasterFiles::keep(const std::vector<char>& svg, SDL_Surface* raster) const {
    if (folder_.empty() || !raster || raster->format->format != SDL_PIXELFORMAT_ARGB8888)
        return;
    std::error_code ec;
    // The program makes the folder and its parents; one taken away since is made again, for the owner alone
    // like every file in it.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        return;
    const std::string file = path(svg, raster->w, raster->h);
    // Written aside and renamed, so that no half file is ever found.
    const std::string part = file + "." + std::to_string(::getpid()) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        // Narrowed while the file is still empty, before any pixels go in.
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, ec);
        char header[HEADER];
        std::memcpy(header, MARK, sizeof MARK);
        putLittle(header + 8, static_cast<std::uint32_t>(raster->w));
        putLittle(header + 12, static_cast<std::uint32_t>(raster->h));
        out.write(header, HEADER);
        for (int y = 0; y < raster->h; ++y)
            out.write(static_cast<const char*>(raster->pixels) +
                          static_cast<std::ptrdiff_t>(y) * raster->pitch,
                      static_cast<std::streamsize>(raster->w) * 4);
        // Buffered writes may fail only now, on a full disk for instance, so this check decides
        // whether the part file deserves its final name.
        if (!out.flush()) {
            out.close();
            fs::remove(part, ec);
            return;
        }
    }
    // Outside the block above, so the stream is closed before the file takes its name. An older
    // file of that name is replaced in one step.
    fs::rename(part, file, ec);
    if (ec) {
        fs::remove(part, ec);
        return;
    }
    prune();
}

// Removes the oldest files until the total fits. With a limit of 64 MB and files of 30, 20 and 20
// MB, oldest first, the total of 70 drops to 40 after one removal and the loop stops.
void RasterFiles::prune() const {
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        // Part files end in .part, so one being written is neither counted nor removed.
        if (e.path().extension() != EXTENSION)
            continue;
        const std::uintmax_t size = e.file_size(ec);
        const fs::file_time_type used = e.last_write_time(ec);
        if (!ec) {
            entries.push_back({e.path(), used, size});
            total += size;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (std::size_t i = 0; total > limit && i < entries.size(); ++i)
        if (fs::remove(entries[i].path, ec))
            total -= entries[i].size;
}

} // namespace glint
