#pragma once

#include "runtime/Component.h"
#include "runtime/EventDispatcher.h"

#include <optional>
#include <string>
#include <vector>

namespace glint {

struct Texture;

// Reads one picture or one text, from the web, from the cache folder in the data folder, or from the
// pictures packed with the game, and reports the outcome on itself as "http_locd_comleted" (with a
// TxtEvent after a text read) or "http_locd_error". What comes from the web is kept in the cache, which
// later reads with a check are served from.
//
// Reads of the cache and the web finish on a later frame; packed reads finish within Read. Destroying the
// loader ends a running read, and nothing more is dispatched.
//
// The cache is one flat folder: a cache file name that is not a plain file name (empty, ".", "..", with
// "/", "\" or a NUL) is refused with "http_locd_error" before anything is read or written. A name joined
// to an address is percent-escaped. Downloads are limited (texts HttpClient::JSON_LIMIT, pictures
// HttpClient::IMAGE_LIMIT); pictures are PNG only, checked by their header, at most IMAGE_SIDE_LIMIT
// pixels a side, and unpacked (and packed again for the cache) by Runtime::runAsync work, off the frame.
// A cached picture that cannot be read or unpacked is fetched from the web again. Cache files are written
// under a short temporary name and renamed into place. Every failure writes one line to the log.
class UHttp : public Component, public EventDispatcher {
public:
    static const std::string EVENT_HTTP_LOCDCOMPLTE;
    static const std::string EVENT_HTTP_ERROR;
    static constexpr int image = 1;
    static constexpr int json = 2;
    // The promotion icons are shown at 80 design pixels; a side of 1024 keeps one within 4 MB unpacked.
    static constexpr int IMAGE_SIDE_LIMIT = 1024;

    // The picture of the last successful picture read, or null. It stays valid while the run time lasts.
    const Texture* texture = nullptr;

    void Read(const std::string& FileName, int Type, bool check, bool isResources,
              const std::optional<std::string>& Path = std::nullopt);
    void ReadResourcesImage(const std::string& Url);
    void ReadResourcesJSON(const std::string& Url);
    bool CheckLocalFile(const std::string& fileName);
    void ReadLocalImage(const std::string& fileName);
    void ReadWebImage(const std::optional<std::string>& Path, const std::string& FileName);
    void GetLocalTxt(const std::string& fileName);
    void GetWebTxt(const std::optional<std::string>& Path, const std::string& FileName);
    // The cache folder: the data folder followed by "/Resources/"; empty while no data folder is set, and
    // then nothing is cached.
    static std::string GetLocalDataPath();
    // Both make the cache folder when missing and replace a file of that name; one that cannot be written
    // gives one line in the log and leaves the cache as it was.
    void SaveImageToLocal(const std::string& fileName, const std::vector<unsigned char>& pngData);
    void SaveTxtToLocal(const std::string& fileName, const std::string& txt);
    static std::optional<std::string> GetFileName(const std::string& Name, int Type);
    const Texture* GetTexture() const { return texture; }
    void Dispose();

    // The game's data folder, set by the program at start-up.
    static void setDataFolder(std::string folder);
    static bool isPlainFileName(const std::string& name);

    void onDestroy() override { clearEventListeners(); }

protected:
    bool silenced() const override { return object().destroyed(); }

private:
    void fail();
    void failLater(const std::string& why);
    // True, and the read fails on a later frame, when `fileName` cannot name a file of the cache.
    bool refused(const std::string& fileName);
    // The request address; with `escaped`, FileName percent-escaped as a path.
    static std::string address(const std::optional<std::string>& Path, const std::string& FileName,
                               const std::string& service, bool escaped);
    bool makeCacheFolder();
    void saveToLocal(const std::string& fileName, const char* data, std::size_t size);
    std::string cacheUrl(const std::string& fileName) const;
    void fetchImage(const std::string& url, const std::string& fileName, bool fromWeb);
    void imageFailed(const std::string& fileName, bool fromWeb, const std::string& why);
    void fetchText(const std::string& url, const std::optional<std::string>& saveAs);

    // Where a picture read from the cache came from, while it may still be fetched again.
    struct Refetch {
        std::optional<std::string> path;
    };
    std::optional<Refetch> refetch_;

    static std::string dataFolder_;
};

} // namespace glint
