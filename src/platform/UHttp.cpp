/*
 * Loads a picture or a text and reports the end as an event. Read picks the source; cache and web
 * reads both go through HttpClient, the cache as a file address, and meet in fetchImage or
 * fetchText. Pictures are checked, unpacked off the frame and registered as a texture before the
 * event goes out, while texts travel inside the event. A checked picture read served from the
 * cache keeps its web path in refetch_, so that imageFailed can turn to the web. Listeners have to
 * be added before Read, since packed reads dispatch before it returns.
 */
#include "platform/UHttp.h"

#include "data/GameData.h"
#include "display/TxtEvent.h"
#include "platform/HttpClient.h"
#include "platform/PngCodec.h"
#include "runtime/Bitmap.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <system_error>

namespace glint {

namespace fs = std::filesystem;

const std::string UHttp::EVENT_HTTP_LOCDCOMPLTE = "http_locd_comleted";
const std::string UHttp::EVENT_HTTP_ERROR = "http_locd_error";
std::string UHttp::dataFolder_;

namespace {

// What the work of a picture read hands its completion.
struct Decoded {
    std::optional<Bitmap> pixels;
    std::vector<unsigned char> png; // to cache, for a download
    std::string why;                // when there are no pixels
};

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

void UHttp::setDataFolder(std::string folder) {
    dataFolder_ = std::move(folder);
}

std::string UHttp::GetLocalDataPath() {
    return dataFolder_.empty() ? std::string() : dataFolder_ + "/Resources/";
}

bool UHttp::isPlainFileName(const std::string& name) {
    // The explicit length 3 brings the NUL into the set; as a plain C string the set would end
    // after the backslash.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Type 2 keeps what follows the last slash, "a/b.json" giving "b.json"; Type 1 cuts from the last
// dot on, "pic.png" giving "pic". A name without that mark comes back whole, so for these two
// types the result can be dereferenced unchecked, as the callers here do.
std::optional<std::string> UHttp::GetFileName(const std::string& Name, int Type) {
    if (Type == 2) {
        const std::size_t slash = Name.rfind('/');
        return slash == std::string::npos ? Name : Name.substr(slash + 1);
    }
    if (Type == 1) {
        const std::size_t dot = Name.rfind('.');
        return dot == std::string::npos ? Name : Name.substr(0, dot);
    }
    return std::nullopt;
}

// ---- source choice ---------------------------------------------------------------------------------------

void UHttp::Read(const std::string& FileName, int Type, bool check, bool isResources,
                 const std::optional<std::string>& Path) {
    // A packed read ignores `check` and `Path`. For a text without `check`, a Path means the web
    // and its absence means the cache, with no look at whether the file is there.
    if (isResources) {
        if (Type == image)
            ReadResourcesImage(FileName);
        else if (Type == json)
            ReadResourcesJSON(FileName);
    } else if (check && Type == image) {
        if (CheckLocalFile(FileName)) {
            // Set before the read, because imageFailed looks here when the cached file turns out
            // unreadable. The inner path may itself be empty, which stands for the default service
            // address.
            refetch_ = Refetch{Path};
            ReadLocalImage(FileName);
        } else {
            ReadWebImage(Path, FileName);
        }
    } else if (check && Type == json) {
        if (CheckLocalFile(FileName))
            GetLocalTxt(FileName);
        else
            GetWebTxt(Path, FileName);
    } else if (!check && Type == json) {
        if (Path)
            GetWebTxt(Path, FileName);
        else
            GetLocalTxt(FileName);
    }
    // A picture is never fetched from the web without looking in the cache first: nothing happens.
}

// ---- packed pictures and texts ---------------------------------------------------------------------------

void UHttp::ReadResourcesImage(const std::string& Url) {
    texture = runtime().texture(*GetFileName(Url, 1));
    dispatchEvent(EVENT_HTTP_LOCDCOMPLTE);
}

void UHttp::ReadResourcesJSON(const std::string& Url) {
    // The game packs no texts, so there is none to find.
    runtime().log().debug("loader: no packed text " + *GetFileName(Url, 1));
    dispatchEvent(EVENT_HTTP_ERROR);
}

// ---- the cache -------------------------------------------------------------------------------------------

bool UHttp::makeCacheFolder() {
    const std::string folder = GetLocalDataPath();
    if (folder.empty())
        return false;
    std::error_code error;
    if (fs::is_directory(folder, error) || fs::create_directories(folder, error))
        return true;
    runtime().log().warning("loader: cannot make the cache folder " + folder + ": " + error.message());
    return false;
}

bool UHttp::CheckLocalFile(const std::string& fileName) {
    const std::string folder = GetLocalDataPath();
    std::error_code error;
    // A missing folder holds no file, so the answer is false even when the folder has just been
    // made; it is then ready for the save that follows a download.
    if (!fs::is_directory(folder, error)) {
        makeCacheFolder();
        return false;
    }
    // A name that is not plain cannot be in the flat folder.
    return isPlainFileName(fileName) && fs::exists(folder + fileName, error);
}

std::string UHttp::cacheUrl(const std::string& fileName) const {
    return HttpClient::fileUrl(GetLocalDataPath() + fileName);
}

void UHttp::saveToLocal(const std::string& fileName, const char* data, std::size_t size) {
    if (!isPlainFileName(fileName) || !makeCacheFolder()) {
        runtime().log().warning("loader: not cached: " + fileName);
        return;
    }
    // Written aside and renamed into place, so that a crash never leaves half a file under the real name.
    static unsigned serial = 0;
    const fs::path target = GetLocalDataPath() + fileName;
    // Short, so that it is a file name whenever the cache name is one (at most 255 bytes).
    const fs::path part =
        GetLocalDataPath() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::error_code error;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        // Closed by hand so that a failed last flush shows in fail(); the destructor would swallow
        // it.
        out.close();
        if (out.fail())
            error = std::make_error_code(std::errc::io_error);
    }
    if (!error)
        fs::rename(part, target, error);
    if (error) {
        fs::remove(part, error);
        runtime().log().warning("loader: cannot write " + target.string());
    }
}

void UHttp::SaveImageToLocal(const std::string& fileName, const std::vector<unsigned char>& pngData) {
    saveToLocal(fileName, reinterpret_cast<const char*>(pngData.data()), pngData.size());
}

void UHttp::SaveTxtToLocal(const std::string& fileName, const std::string& txt) {
    // The file is one byte longer than the text: {"a":1} takes 8 bytes. A later read from the
    // cache hands listeners that newline too, while the download's own event does not have it.
    const std::string line = txt + "\n";
    saveToLocal(fileName, line.data(), line.size());
}

// ---- the routines ----------------------------------------------------------------------------------------

void UHttp::fail() {
    dispatchEvent(EVENT_HTTP_ERROR);
}

void UHttp::failLater(const std::string& why) {
    runtime().log().warning("loader: " + why);
    // Like any failed read, on a later frame than Read.
    runtime().post([self = Ref<UHttp>(this)] {
        if (self)
            self->fail();
    });
}

// True means that the failure is already logged and posted, so callers just return.
bool UHttp::refused(const std::string& fileName) {
    if (isPlainFileName(fileName))
        return false;
    std::ostringstream why;
    why << "refused cache file name \"" << std::hex << std::setfill('0');
    // setw holds for one value only, so it is repeated, while hex and the fill stay set. The cast
    // through unsigned char shows the byte 0xE9 as \xe9 instead of \xffffffe9.
    for (const char c : fileName)
        if (std::isprint(static_cast<unsigned char>(c)))
            why << c;
        else
            why << "\\x" << std::setw(2) << static_cast<int>(static_cast<unsigned char>(c));
    why << '"';
    failLater(why.str());
    return true;
}

// A Path goes in front of the name as it is, so it has to bring its own slash. Without one, a
// FileName containing "http" is taken for a whole address and left unescaped; any other name goes
// behind `service`.
std::string UHttp::address(const std::optional<std::string>& Path, const std::string& FileName,
                           const std::string& service, bool escaped) {
    const std::string name = escaped ? HttpClient::escapePath(FileName) : FileName;
    if (Path)
        return *Path + name;
    return contains(FileName, "http") ? FileName : service + name;
}

void UHttp::ReadLocalImage(const std::string& fileName) {
    if (refused(fileName))
        return;
    if (!makeCacheFolder())
        return failLater("no cache folder to read " + fileName + " from");
    fetchImage(cacheUrl(fileName), fileName, false);
}

void UHttp::ReadWebImage(const std::optional<std::string>& Path, const std::string& FileName) {
    if (!refused(FileName))
        fetchImage(address(Path, FileName, GameData::ImageServiceHost + GameData::ImagesFilePath, true),
                   FileName, true);
}

void UHttp::fetchImage(const std::string& url, const std::string& fileName, bool fromWeb) {
    // The callback uses `this` unchecked, and so counts on get() to drop it once object() is
    // destroyed.
    HttpClient::of(runtime()).get(
        object(), url, HttpClient::IMAGE_LIMIT,
        [this, url, fileName, fromWeb](const HttpClient::Reply& reply) {
            if (!reply.error.empty() || reply.progress < 1)
                return imageFailed(fileName, fromWeb, "cannot read " + url + ": " + reply.error);
            // Refused by its header at once, before any copy or thread: only PNG, and only of a size that
            // is cheap to unpack.
            if (std::string why; !PngCodec::acceptable(reply.body, IMAGE_SIDE_LIMIT, why))
                return imageFailed(fileName, fromWeb, url + ": " + why);
            // Unpacking and packing again take milliseconds: off the frame.
            auto decoded = std::make_shared<Decoded>();
            // The work touches only its own copy of the body and `decoded`, never the loader,
            // which may be destroyed meanwhile; the completion checks `self` for that. `decoded`
            // is shared so that the results outlive the work.
            runtime().runAsync(
                [decoded, bytes = reply.body, fromWeb] {
                    decoded->pixels = PngCodec::decode(bytes, IMAGE_SIDE_LIMIT, decoded->why);
                    // The cache gets the picture packed anew from its pixels, not the bytes that
                    // came. If that packing fails, the picture is still delivered, just not
                    // cached.
                    if (decoded->pixels && fromWeb)
                        decoded->png = PngCodec::encode(*decoded->pixels);
                },
                [self = Ref<UHttp>(this), decoded, url, fileName, fromWeb] {
                    if (!self)
                        return;
                    if (!decoded->pixels)
                        return self->imageFailed(fileName, fromWeb, url + ": " + decoded->why);
                    if (fromWeb && !decoded->png.empty())
                        self->SaveImageToLocal(fileName, decoded->png);
                    // Width and height are read here, before the next statement moves the bitmap
                    // out of `decoded`.
                    Texture picture{.name = "cache/" + fileName,
                                    .width = decoded->pixels->width,
                                    .height = decoded->pixels->height};
                    picture.bitmap = std::make_shared<const Bitmap>(std::move(*decoded->pixels));
                    self->texture = &self->runtime().addTexture(std::move(picture));
                    self->dispatchEvent(EVENT_HTTP_LOCDCOMPLTE);
                });
        });
}

void UHttp::imageFailed(const std::string& fileName, bool fromWeb, const std::string& why) {
    runtime().log().warning("loader: " + why);
    if (fromWeb || !refetch_)
        return fail();
    // A cached picture that cannot be read would fail the same way at every start: the web has it again.
    const std::optional<std::string> path = refetch_->path;
    // Cleared before the retry, which runs with fromWeb set, so a second failure ends in fail()
    // and cannot loop. The path was copied out first because reset() destroys it.
    refetch_.reset();
    ReadWebImage(path, fileName);
}

void UHttp::GetLocalTxt(const std::string& fileName) {
    if (refused(fileName))
        return;
    if (!makeCacheFolder())
        return failLater("no cache folder to read " + fileName + " from");
    // No name to save under: the text is already in the cache, and saving it again would add
    // another newline each time.
    fetchText(cacheUrl(fileName), std::nullopt);
}

void UHttp::GetWebTxt(const std::optional<std::string>& Path, const std::string& FileName) {
    const std::string service = GameData::TxtServiceHost + GameData::ConfigFilePath;
    const std::string url = address(Path, FileName, service, true);
    // Named as the cache check looks for it: the name as given, not as escaped for the address.
    const std::string saveAs = *GetFileName(address(Path, FileName, service, false), 2);
    // An address ending in a slash leaves an empty name, which is refused here, so nothing is
    // requested.
    if (!refused(saveAs))
        fetchText(url, saveAs);
}

void UHttp::fetchText(const std::string& url, const std::optional<std::string>& saveAs) {
    HttpClient::of(runtime()).get(
        object(), url, HttpClient::JSON_LIMIT, [this, url, saveAs](const HttpClient::Reply& reply) {
            if (!reply.error.empty() || reply.progress < 1) {
                runtime().log().warning("loader: cannot read " + url + ": " + reply.error);
                return fail();
            }
            if (saveAs)
                SaveTxtToLocal(*saveAs, reply.body);
            // Sent whether or not the save worked: a failed save only writes to the log.
            dispatchEvent(EVENT_HTTP_LOCDCOMPLTE, TxtEvent(reply.body));
        });
}

void UHttp::Dispose() {
    texture = nullptr;
    object().destroy();
}

} // namespace glint
