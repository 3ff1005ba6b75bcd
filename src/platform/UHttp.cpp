#include "platform/UHttp.h"

#include "data/GameData.h"
#include "display/TxtEvent.h"
#include "platform/HttpClient.h"
#include "runtime/Bitmap.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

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

// The picture in `bytes`, or nothing when it is not one or a side is beyond the limit; the size is read
// from the header first, so an oversized picture is never unpacked.
std::optional<Bitmap> decode(const std::string& bytes) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    Bitmap p;
    int channels = 0;
    if (!stbi_info_from_memory(data, size, &p.width, &p.height, &channels) || p.width < 1 || p.height < 1 ||
        p.width > UHttp::IMAGE_SIDE_LIMIT || p.height > UHttp::IMAGE_SIDE_LIMIT)
        return std::nullopt;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, size, &p.width, &p.height, &channels, 4), stbi_image_free);
    if (!pixels)
        return std::nullopt;
    p.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(p.width) * p.height * 4);
    return p;
}

std::vector<unsigned char> encodePng(const Bitmap& p) {
    std::vector<unsigned char> png;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            auto& to = *static_cast<std::vector<unsigned char>*>(out);
            const auto* bytes = static_cast<const unsigned char*>(data);
            to.insert(to.end(), bytes, bytes + size);
        },
        &png, p.width, p.height, 4, p.rgba.data(), p.width * 4);
    return png;
}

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
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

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
    if (isResources) {
        if (Type == image)
            ReadResourcesImage(FileName);
        else if (Type == json)
            ReadResourcesJSON(FileName);
    } else if (check && Type == image) {
        if (CheckLocalFile(FileName))
            ReadLocalImage(FileName);
        else
            ReadWebImage(Path, FileName);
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
    const fs::path part = GetLocalDataPath() + "." + fileName + "." + std::to_string(getpid()) + "-" +
                          std::to_string(++serial) + ".part";
    std::error_code error;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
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

bool UHttp::refused(const std::string& fileName) {
    if (isPlainFileName(fileName))
        return false;
    std::ostringstream why;
    why << "refused cache file name \"" << std::hex << std::setfill('0');
    for (const char c : fileName)
        if (std::isprint(static_cast<unsigned char>(c)))
            why << c;
        else
            why << "\\x" << std::setw(2) << static_cast<int>(static_cast<unsigned char>(c));
    why << '"';
    failLater(why.str());
    return true;
}

std::string UHttp::address(const std::optional<std::string>& Path, const std::string& FileName,
                           const std::string& service) {
    if (Path)
        return *Path + FileName;
    return contains(FileName, "http") ? FileName : service + FileName;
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
        fetchImage(address(Path, FileName, GameData::ImageServiceHost + GameData::ImagesFilePath), FileName,
                   true);
}

void UHttp::fetchImage(const std::string& url, const std::string& fileName, bool fromWeb) {
    HttpClient::of(runtime()).get(
        object(), url, HttpClient::IMAGE_LIMIT, [this, fileName, fromWeb](const HttpClient::Reply& reply) {
            std::optional<Bitmap> pixels;
            if (reply.error.empty() && reply.progress >= 1)
                pixels = decode(reply.body);
            if (!pixels)
                return fail();
            if (fromWeb)
                SaveImageToLocal(fileName, encodePng(*pixels));
            const int width = pixels->width, height = pixels->height;
            texture = &runtime().addTexture(
                {"cache/" + fileName, width, height, {}, std::make_shared<const Bitmap>(std::move(*pixels))});
            dispatchEvent(EVENT_HTTP_LOCDCOMPLTE);
        });
}

void UHttp::GetLocalTxt(const std::string& fileName) {
    if (refused(fileName))
        return;
    if (!makeCacheFolder())
        return failLater("no cache folder to read " + fileName + " from");
    fetchText(cacheUrl(fileName), std::nullopt);
}

void UHttp::GetWebTxt(const std::optional<std::string>& Path, const std::string& FileName) {
    const std::string url = address(Path, FileName, GameData::TxtServiceHost + GameData::ConfigFilePath);
    const std::string saveAs = *GetFileName(url, 2);
    if (!refused(saveAs))
        fetchText(url, saveAs);
}

void UHttp::fetchText(const std::string& url, const std::optional<std::string>& saveAs) {
    HttpClient::of(runtime()).get(object(), url, HttpClient::JSON_LIMIT,
                                  [this, saveAs](const HttpClient::Reply& reply) {
                                      if (!reply.error.empty() || reply.progress < 1)
                                          return fail();
                                      if (saveAs)
                                          SaveTxtToLocal(*saveAs, reply.body);
                                      dispatchEvent(EVENT_HTTP_LOCDCOMPLTE, TxtEvent(reply.body));
                                  });
}

void UHttp::Dispose() {
    texture = nullptr;
    object().destroy();
}

} // namespace glint
