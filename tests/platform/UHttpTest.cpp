/*
 * Drives UHttp loaders in a Runtime against a loopback HTTP server and checks the events they
 * dispatch, what they deliver, the requests they cause and the files they leave in the cache
 * folder. A test puts bodies into `served`, makes a loader with a Watcher attached, starts a read
 * and calls settle(), which steps frames until an event arrives. The server's handler runs outside
 * the test's thread, so it shares `served` and `requested` with the test under `lock`. The data
 * folder is a static setting, which the fixture sets before a test and clears after it.
 */
#include "platform/UHttp.h"

#include "data/GameData.h"
#include "display/TxtEvent.h"
#include "platform/HttpClient.h"
#include "platform/LoopbackServer.h"
#include "platform/SilentServer.h"
#include "platform/StepUntil.h"
#include "runtime/Runtime.h"
#include "runtime/Texture.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace glint {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;
using test::SilentServer;

// Records what a loader dispatches.
class Watcher : public Component {
public:
    std::vector<std::string> events;
    std::vector<std::string> texts;

    void watch(UHttp& http) {
        http.addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, Listener::of(this, &Watcher::onCompleted));
        http.addEventListener(UHttp::EVENT_HTTP_ERROR, Listener::of(this, &Watcher::onError));
    }
    // A picture read carries no TxtEvent, so `texts` stays empty for it; a text read adds one
    // entry to both lists.
    void onCompleted(const EventObject& e) {
        events.push_back("completed");
        if (const auto* txt = e.dataAs<TxtEvent>())
            texts.push_back(txt->txt);
    }
    void onError() { events.push_back("error"); }
};

// Pixel bytes run i * 7 modulo 256 (byte 37 holds 259 - 256 = 3), so neighbours differ and a
// mix-up of pixels would show. With `png` false the same pixels come out as a BMP.
std::string pictureFile(int width, int height, bool png) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(i * 7);
    std::string out;
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (png)
        stbi_write_png_to_func(append, &out, width, height, 3, rgb.data(), width * 3);
    else
        stbi_write_bmp_to_func(append, &out, width, height, 3, rgb.data());
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class UHttpTest : public ::testing::Test {
protected:
    // What the server's handler shares with the test, under `lock`.
    std::mutex lock;
    // Declared before `web`, like `lock` and `requested`, and so destroyed after it: a handler
    // still running while the server goes down finds them alive.
    std::map<std::string, std::string> served; // path -> body
    std::multiset<std::string> requested;
    LoopbackServer web; // outlives the client, which closes its connections to it when it goes
    // One folder per test, as tests may run side by side.
    const fs::path data = fs::path(GLINT_BINARY_DIR) / "uhttp-test" /
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path cache = data / "Resources";
    Runtime runtime;

    // Removes what a run that broke off may have left, since a cached file from then would answer
    // reads meant for the web. The folder is not created again here: the loader makes it when it
    // caches.
    UHttpTest() {
        fs::remove_all(data);
        UHttp::setDataFolder(data.string());
        runtime.log().setSink({});
        runtime.log().startCapture();
        web.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard guard(lock);
            // Counted before the lookup, so a request answered with 404 is a hit too.
            requested.insert(req.path);
            const auto it = served.find(req.path);
            if (it == served.end())
                res.status = 404;
            else
                res.set_content(it->second, "application/octet-stream");
        });
        web.start();
    }
    ~UHttpTest() override {
        UHttp::setDataFolder("");
        fs::remove_all(data);
    }

    void serve(const std::string& path, std::string body) {
        const std::lock_guard guard(lock);
        served[path] = std::move(body);
    }
    int hits(const std::string& path) {
        const std::lock_guard guard(lock);
        return static_cast<int>(requested.count(path));
    }
    int allHits() {
        const std::lock_guard guard(lock);
        return static_cast<int>(requested.size());
    }

    struct Loader {
        UHttp& http;
        Watcher& watcher;
    };
    // The references point at components of a scene object made by the runtime, so a Loader may be
    // copied. The watcher is attached here, before a read starts, because a packed picture reports
    // during Read() itself and its event would be missed.
    Loader loader() {
        SceneObject& object = runtime.create("loader");
        Loader l{object.add<UHttp>(), object.add<Watcher>()};
        l.watcher.watch(l.http);
        return l;
    }
    // Until the loader has reported, then a few more frames, to catch a second event.
    void settle(const Loader& l) {
        // The result is not checked: when no event comes, this gives up after 400 frames and the
        // test's own comparison of `events` decides. A test that expects no event relies on that.
        test::stepUntil(runtime, [&] { return !l.watcher.events.empty(); });
        for (int i = 0; i < 3; ++i)
            runtime.step();
    }
    std::vector<std::string> cacheFiles() {
        std::vector<std::string> names;
        // With the error code, a cache folder that does not exist gives an empty list instead of
        // an exception.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cache, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string iconPath() const { return web.url("/images/icon/"); }
};

using Events = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST(UHttpNames, GetFileName) {
    // Type 2 gives what follows the last slash, which is nothing when the name ends in one. Type 1
    // gives what precedes the last dot and pays no heed to slashes, so a.b/c becomes a. Without a
    // slash or dot the name comes back as it is, and the other types tried here give no value.
    const struct {
        std::string name;
        int type;
        std::optional<std::string> expected;
    } cases[] = {
        {"a/b/c.json", 2, "c.json"},     {"abc", 2, "abc"},     {"http://h/x/", 2, ""},
        {"icon.big.png", 1, "icon.big"}, {"icon", 1, "icon"},   {"a.b/c", 1, "a"},
        {"a/b/c.json", 3, std::nullopt}, {"", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UHttp::GetFileName(c.name, c.type), c.expected) << c.name << " " << c.type;
}

TEST_F(UHttpTest, AnIconComesFromTheWebOnceAndFromTheCacheAfter) {
    const std::string sent = pictureFile(3, 2, true);
    serve("/images/icon/app7.png", sent);

    Loader first = loader();
    // The third argument asks for the check: look in the cache, then go to the web. The fourth
    // asks for a packed picture instead.
    first.http.Read("app7.png", UHttp::image, true, false, iconPath());
    EXPECT_TRUE(first.watcher.events.empty()) << "a web read finishes on a later frame";
    settle(first);
    EXPECT_EQ(first.watcher.events, Events{"completed"});
    EXPECT_TRUE(first.watcher.texts.empty());
    ASSERT_NE(first.http.GetTexture(), nullptr);
    EXPECT_EQ(first.http.texture->width, 3);
    EXPECT_EQ(first.http.texture->height, 2);
    EXPECT_EQ(hits("/images/icon/app7.png"), 1);

    // Cached as a PNG of the same pixels, alone in the folder: nothing half-written is left beside it.
    EXPECT_EQ(cacheFiles(), Names{"app7.png"});
    const std::string png = readFile(cache / "app7.png");
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The pixels are compared, not the files, as the loader's encoder need not produce the bytes
    // that were served. Both are unpacked to 4 channels, so 3 * 2 * 4 = 24 bytes are compared.
    int w = 0, h = 0, n = 0, bw = 0, bh = 0, bn = 0;
    stbi_uc* cached = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                            static_cast<int>(png.size()), &w, &h, &n, 4);
    stbi_uc* original = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(sent.data()),
                                              static_cast<int>(sent.size()), &bw, &bh, &bn, 4);
    ASSERT_TRUE(cached && original);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cached), 3 * 2 * 4),
              std::string(reinterpret_cast<char*>(original), 3 * 2 * 4));
    stbi_image_free(cached);
    stbi_image_free(original);

    // A newer icon under the same name is never fetched: the cache answers.
    serve("/images/icon/app7.png", pictureFile(5, 5, true));
    Loader second = loader();
    second.http.Read("app7.png", UHttp::image, true, false, iconPath());
    settle(second);
    EXPECT_EQ(second.watcher.events, Events{"completed"});
    ASSERT_NE(second.http.texture, nullptr);
    EXPECT_EQ(second.http.texture->width, 3);
    EXPECT_EQ(hits("/images/icon/app7.png"), 1);
}

TEST_F(UHttpTest, ATextComesBackFromTheCacheWithOneMoreLineFeed) {
    serve("/GameConfig/Plumwick/config.json", R"({"a":1})");
    const std::string path = web.url("/GameConfig/Plumwick/");

    Loader first = loader();
    first.http.Read("config.json", UHttp::json, true, false, path);
    settle(first);
    EXPECT_EQ(first.watcher.events, Events{"completed"});
    EXPECT_EQ(first.watcher.texts, Names{R"({"a":1})"});
    // The first reader gets the 7 bytes as sent while the file gets 8. The line feed is added when
    // saving, so later reads see one and the text does not grow with each.
    EXPECT_EQ(readFile(cache / "config.json"), "{\"a\":1}\n");

    Loader second = loader();
    second.http.Read("config.json", UHttp::json, true, false, path);
    settle(second);
    EXPECT_EQ(second.watcher.texts, Names{"{\"a\":1}\n"});
    EXPECT_EQ(allHits(), 1);

    // Without the check and without a path, the text is read from the cache.
    Loader third = loader();
    third.http.Read("config.json", UHttp::json, false, false);
    settle(third);
    EXPECT_EQ(third.watcher.texts, Names{"{\"a\":1}\n"});
    EXPECT_EQ(allHits(), 1);
}

TEST_F(UHttpTest, ATextNameWithASlashIsLookedForWhereItIsNeverSaved) {
    serve("/GameConfig/Plumwick/sub/level.json", "[1]");
    // The name is looked for as sub/level.json in the cache but saved as level.json, the part
    // after the slash, so the second read misses too.
    for (int read = 1; read <= 2; ++read) {
        Loader l = loader();
        l.http.Read("sub/level.json", UHttp::json, true, false, web.url("/GameConfig/Plumwick/"));
        settle(l);
        EXPECT_EQ(l.watcher.texts, Names{"[1]"});
        EXPECT_EQ(hits("/GameConfig/Plumwick/sub/level.json"), read) << "every such read goes to the web";
    }
    EXPECT_EQ(cacheFiles(), Names{"level.json"});
}

TEST_F(UHttpTest, AddressesFollowThePathTheNameOrTheServiceSettings) {
    // These settings are global and must be put back for other tests. The checks below are
    // EXPECTs, so a failing one does not leave the test before that.
    const std::string savedImageHost = GameData::ImageServiceHost, savedTxtHost = GameData::TxtServiceHost;
    GameData::ImageServiceHost = web.url("/img/");
    GameData::TxtServiceHost = web.url("/txt/");
    serve("/img/" + GameData::ImagesFilePath + "a.png", pictureFile(1, 1, true));
    serve("/txt/" + GameData::ConfigFilePath + "c.json", "c");
    serve("/whole/d.json", "d");
    // Without a path, a bare name is put behind the host and folder set for its kind; a name that
    // is a whole address is fetched as it stands.
    const struct {
        std::string fileName;
        int type;
        std::optional<std::string> path;
        std::string fetched;
    } cases[] = {
        {"a.png", UHttp::image, std::nullopt, "/img/" + GameData::ImagesFilePath + "a.png"},
        {"c.json", UHttp::json, std::nullopt, "/txt/" + GameData::ConfigFilePath + "c.json"},
        {web.url("/whole/d.json"), UHttp::json, std::nullopt, "/whole/d.json"},
    };
    for (const auto& c : cases) {
        Loader l = loader();
        if (c.type == UHttp::image)
            l.http.ReadWebImage(c.path, c.fileName);
        else
            l.http.GetWebTxt(c.path, c.fileName);
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"completed"}) << c.fileName;
        EXPECT_EQ(hits(c.fetched), 1) << c.fileName;
    }
    GameData::ImageServiceHost = savedImageHost;
    GameData::TxtServiceHost = savedTxtHost;
}

TEST_F(UHttpTest, AnImageReadWithoutTheCheckDoesNothing) {
    serve("/images/icon/x.png", pictureFile(1, 1, true));
    Loader l = loader();
    l.http.Read("x.png", UHttp::image, false, false, iconPath());
    // Type 3 is ignored as well. Neither read reports an error, so settle() below runs out its 400
    // frames.
    l.http.Read("x.png", 3, true, false, iconPath());
    settle(l);
    EXPECT_TRUE(l.watcher.events.empty());
    EXPECT_EQ(allHits(), 0);
}

TEST_F(UHttpTest, CacheNamesThatAreNotPlainFileNamesAreRefused) {
    // A picture beside the cache folder, which a name that climbs out of it would read or replace.
    const std::string picture = pictureFile(1, 1, true);
    fs::create_directories(data);
    std::ofstream(data / "outside.png", std::ios::binary) << picture;
    serve("/images/icon/outside.png", pictureFile(2, 2, true));
    serve("/images/outside.png", pictureFile(2, 2, true));
    // The name with a zero byte needs its length given, 11 + 1 + 4 = 16; without it the string
    // would end at outside.png. The pictures within reach are valid ones, so a name let through
    // could report completed.
    const std::string names[] = {"",
                                 ".",
                                 "..",
                                 "../outside.png",
                                 "sub/outside.png",
                                 "..\\outside.png",
                                 (data / "outside.png").string(),
                                 std::string("outside.png\0.txt", 16),
                                 iconPath() + "outside.png"}; // a whole address cannot be a cache name either
    for (const std::string& name : names) {
        // `web` hides the fixture's server inside this loop; iconPath() still uses the server.
        Loader web = loader(), local = loader();
        web.http.Read(name, UHttp::image, true, false, iconPath()); // as the popup and the badge read
        local.http.ReadLocalImage(name);
        EXPECT_TRUE(web.watcher.events.empty()) << "reported on a later frame, like any failure";
        settle(web);
        settle(local);
        EXPECT_EQ(web.watcher.events, Events{"error"}) << name;
        EXPECT_EQ(local.watcher.events, Events{"error"}) << name;
        EXPECT_EQ(web.http.texture, nullptr);
        EXPECT_EQ(local.http.texture, nullptr);
    }
    // A text is cached under the last part of its address.
    for (const std::string& address :
         {web.url("/GameConfig/"), web.url("/GameConfig/.."), web.url("/a\\b")}) {
        // The last parts are an empty name, .. and a\b, which are refused like the picture names
        // above.
        Loader l = loader();
        l.http.Read(address, UHttp::json, true, false);
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"error"}) << address;
    }
    EXPECT_EQ(allHits(), 0);
    EXPECT_EQ(cacheFiles(), Names{});
    EXPECT_EQ(readFile(data / "outside.png"), picture);
    EXPECT_TRUE(runtime.log().contains("loader: refused cache file name \"outside.png\\x00.txt\""));
    EXPECT_EQ(std::distance(fs::directory_iterator(data), {}), 2) << "the cache folder and the picture";
}

TEST_F(UHttpTest, FailedDownloadsAreReportedAndNotCached) {
    serve("/images/icon/text.png", "this is not a picture");
    serve("/images/icon/wide.png", pictureFile(UHttp::IMAGE_SIDE_LIMIT + 1, 1, true));
    // A picture of fine size in too many bytes.
    std::string heavy = pictureFile(4, 4, true);
    // The zeros follow a whole picture, so the size of the transfer is the reason for the refusal
    // and not its content.
    heavy.append(HttpClient::IMAGE_LIMIT, '\0');
    serve("/images/icon/heavy.png", heavy);
    serve("/GameConfig/long.json", std::string(HttpClient::JSON_LIMIT + 1, ' '));
    SilentServer silent;
    // Short enough for the two silent reads to fail well within the frames settle() steps.
    HttpClient::of(runtime).setTimeout(0.3);
    const struct {
        std::string fileName;
        int type;
        std::string path;
    } cases[] = {
        {"gone.png", UHttp::image, iconPath()},
        {"text.png", UHttp::image, iconPath()},
        {"wide.png", UHttp::image, iconPath()},
        {"heavy.png", UHttp::image, iconPath()},
        {"long.json", UHttp::json, web.url("/GameConfig/")},
        {"silent.png", UHttp::image, silent.url()},
        {"silent.json", UHttp::json, silent.url()},
    };
    for (const auto& c : cases) {
        Loader l = loader();
        l.http.Read(c.fileName, c.type, true, false, c.path);
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"error"}) << c.fileName;
        EXPECT_EQ(l.http.texture, nullptr) << c.fileName;
    }
    EXPECT_EQ(cacheFiles(), Names{});
    EXPECT_TRUE(runtime.log().contains("loader: cannot read " + iconPath() + "gone.png: "))
        << "each failure says what could not be read";
    // The next read with the check tries the web again.
    serve("/images/icon/gone.png", pictureFile(2, 2, true));
    Loader again = loader();
    again.http.Read("gone.png", UHttp::image, true, false, iconPath());
    settle(again);
    EXPECT_EQ(again.watcher.events, Events{"completed"});
    // The 404 of the first read and the success of this one; a failure is not remembered.
    EXPECT_EQ(hits("/images/icon/gone.png"), 2);
}

TEST_F(UHttpTest, ACachedPictureThatCannotBeUnpackedIsFetchedAgain) {
    fs::create_directories(cache);
    // The 40 bytes keep the PNG signature (8) and the header chunk (25) whole and break off 7
    // bytes into the pixel data's chunk, so the damage shows up on unpacking.
    const std::string damaged[] = {"not a png", pictureFile(2, 2, true).substr(0, 40)};
    for (const std::string& bytes : damaged) {
        std::ofstream(cache / "broken.png", std::ios::binary) << bytes;
        serve("/images/icon/broken.png", pictureFile(2, 2, true));
        const int before = hits("/images/icon/broken.png");
        Loader l = loader();
        l.http.Read("broken.png", UHttp::image, true, false, iconPath());
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"completed"});
        EXPECT_EQ(hits("/images/icon/broken.png"), before + 1);
        EXPECT_EQ(readFile(cache / "broken.png").substr(0, 8), "\x89PNG\r\n\x1a\n") << "and cached anew";
        Loader next = loader();
        next.http.Read("broken.png", UHttp::image, true, false, iconPath());
        settle(next);
        EXPECT_EQ(next.watcher.events, Events{"completed"});
        EXPECT_EQ(hits("/images/icon/broken.png"), before + 1) << "the next start reads the cache";
    }

    // When the web has nothing either, the read fails, once, and the damaged file waits for a better day.
    std::ofstream(cache / "gone.png", std::ios::binary) << "not a png";
    Loader l = loader();
    l.http.Read("gone.png", UHttp::image, true, false, iconPath());
    settle(l);
    // One error for the whole read: the failed cache file is not reported on its own before the
    // web is tried.
    EXPECT_EQ(l.watcher.events, Events{"error"});
    EXPECT_EQ(hits("/images/icon/gone.png"), 1);
}

TEST_F(UHttpTest, OnlyAPngOfAModestSizeIsTaken) {
    // PNG and PSD headers store sizes with the high byte first: 4000 is 0x0FA0 and becomes 00 00
    // 0f a0.
    const auto bigEndian = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // What other decoders would unpack into pictures of 4000 x 4000 from a few bytes.
    const std::string hdr =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4000 +X 4000\n" + std::string(100, '\x7f');
    const std::string psd = std::string("8BPS\0\1\0\0\0\0\0\0\0\3", 14) + bigEndian(4000) + bigEndian(4000) +
                            std::string("\0\x08\0\3", 4) + std::string(14, '\0');
    // PNGs whose header promises more than their data holds, and one cut short.
    const auto claiming = [&](std::uint32_t side) {
        // Width and height stand at offset 16, after the signature (8), the chunk's length (4) and
        // its type (4), and take 4 bytes each. The pixel data stays that of 4 x 4.
        std::string png = pictureFile(4, 4, true);
        return png.replace(16, 8, bigEndian(side) + bigEndian(side));
    };
    const std::string whole = pictureFile(8, 8, true);
    // picture.bmp.png is a whole BMP, so the content decides and not the extension. lying.png
    // claims 900 x 900 pixels over the data of 4 x 4. Losing 20 bytes costs short.png its end
    // chunk (12), the data chunk's checksum (4) and the last 4 bytes of the data.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge.png", claiming(4096)},
        {"tall.png", pictureFile(1, UHttp::IMAGE_SIDE_LIMIT + 1, true)},
        {"picture.bmp.png", pictureFile(4, 4, false)},
        {"radiance.png", hdr},
        {"photoshop.png", psd},
        {"lying.png", claiming(900)},
        {"short.png", whole.substr(0, whole.size() - 20)},
    };
    for (const auto& c : cases) {
        serve(std::string("/images/icon/") + c.name, c.bytes);
        Loader l = loader();
        l.http.Read(c.name, UHttp::image, true, false, iconPath());
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"error"}) << c.name;
        EXPECT_EQ(l.http.texture, nullptr) << c.name;
    }
    EXPECT_EQ(cacheFiles(), Names{});

    // A side of exactly the limit is still accepted.
    serve("/images/icon/largest.png", pictureFile(UHttp::IMAGE_SIDE_LIMIT, 2, true));
    Loader l = loader();
    l.http.Read("largest.png", UHttp::image, true, false, iconPath());
    settle(l);
    EXPECT_EQ(l.watcher.events, Events{"completed"});
}

TEST_F(UHttpTest, APictureIsUnpackedOffTheFrameThatReceivesIt) {
    serve("/images/icon/a.png", pictureFile(16, 16, true));
    Loader l = loader();
    l.http.Read("a.png", UHttp::image, true, false, iconPath());
    // The condition is tested between frames, so this returns right after the frame that took in
    // the file. A further step here would already deliver the event.
    ASSERT_TRUE(test::stepUntil(runtime, [&] { return !HttpClient::of(runtime).busy(); }));
    EXPECT_TRUE(l.watcher.events.empty()) << "the frame that received the file did not unpack it";
    EXPECT_GE(runtime.pendingPosts(), 1u) << "work of the run time's does";
    runtime.step(); // and a headless frame waits for it
    EXPECT_EQ(l.watcher.events, Events{"completed"});
}

TEST_F(UHttpTest, LongNamesAndNamesWithSpacesAreFetchedAndCached) {
    // The first three are 204, 240 and 255 bytes long. 255 is the usual limit for a file name, so
    // anything added to the last one for a temporary file would not fit. Characters such as # and
    // ? have their own meaning in an address and must be encoded; the server records the path
    // decoded.
    for (const std::string& name :
         {std::string(200, 'a') + ".png", std::string(236, 'b') + ".png", std::string(251, 'c') + ".png",
          std::string("my icon #2?.png"), std::string("\xc3\xbc.png")}) {
        serve("/images/icon/" + name, pictureFile(2, 2, true));
        for (int read = 0; read < 2; ++read) {
            Loader l = loader();
            l.http.Read(name, UHttp::image, true, false, iconPath());
            settle(l);
            EXPECT_EQ(l.watcher.events, Events{"completed"}) << name.size() << " " << name;
            EXPECT_EQ(hits("/images/icon/" + name), 1) << name.size() << " " << name << ": once, then cached";
        }
        EXPECT_TRUE(fs::exists(cache / name)) << name;
    }
    // A text too, cached under the name it is looked for by.
    serve("/GameConfig/my config.json", "{}");
    for (int read = 0; read < 2; ++read) {
        Loader l = loader();
        l.http.Read("my config.json", UHttp::json, true, false, web.url("/GameConfig/"));
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"completed"});
        EXPECT_EQ(hits("/GameConfig/my config.json"), 1);
    }
    EXPECT_EQ(cacheFiles().size(), 6u) << "nothing half-written is left";
}

TEST_F(UHttpTest, DisposingDuringAReadEndsIt) {
    serve("/images/icon/late.png", pictureFile(1, 1, true));
    Loader l = loader();
    // On an object of its own, so the list can be read after Dispose() whatever becomes of the
    // loader's object.
    Watcher& outside = runtime.create("outside").add<Watcher>();
    outside.watch(l.http);
    l.http.Read("late.png", UHttp::image, true, false, iconPath());
    l.http.Dispose();
    // There is no event to wait for, so a fixed number of frames gives a late one the chance to
    // appear, within at most 20 * 0.05 = 1 s of waiting.
    for (int i = 0; i < 20; ++i) {
        HttpClient::of(runtime).wait(0.05);
        runtime.step();
    }
    EXPECT_TRUE(outside.events.empty());
    // The transfer itself is ended, not merely its report held back.
    EXPECT_FALSE(HttpClient::of(runtime).busy());
}

TEST_F(UHttpTest, PackedPicturesAreReadAtOnceFoundOrNot) {
    const Texture& packed = runtime.addTexture({"icon_more", 64, 64, "ui/icon_more.svg"});
    Loader l = loader();
    // No settle(): the event comes during Read(). The texture is found by its name without the
    // extension.
    l.http.Read("icon_more.png", UHttp::image, false, true);
    EXPECT_EQ(l.watcher.events, Events{"completed"});
    EXPECT_EQ(l.http.texture, &packed);
    // A packed picture that does not exist completes with a null texture, so a listener cannot go
    // by the event alone. The texture of the read before is dropped.
    l.http.Read("no_such_icon.png", UHttp::image, true, true);
    EXPECT_EQ(l.watcher.events, (Events{"completed", "completed"}));
    EXPECT_EQ(l.http.texture, nullptr);
}

TEST_F(UHttpTest, WithoutADataFolderNothingIsCached) {
    // Takes back the folder the fixture set. Nothing is cached then, so the count of requests
    // grows with each read.
    UHttp::setDataFolder("");
    serve("/images/icon/a.png", pictureFile(1, 1, true));
    for (int read = 1; read <= 2; ++read) {
        Loader l = loader();
        l.http.Read("a.png", UHttp::image, true, false, iconPath());
        settle(l);
        EXPECT_EQ(l.watcher.events, Events{"completed"});
        EXPECT_EQ(hits("/images/icon/a.png"), read);
    }
    EXPECT_EQ(UHttp::GetLocalDataPath(), "");
    EXPECT_FALSE(fs::exists(data));
}

} // namespace
} // namespace glint
