#include "program/GameApp.h"

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/PrefStore.h"
#include "data/PrivateFolder.h"
#include "data/StoreKeeper.h"
#include "platform/DesktopActivity.h"
#include "platform/HttpClient.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "program/DemoPlayer.h"
#include "program/GameProbe.h"
#include "program/ScriptConsole.h"
#include "runtime/Runtime.h"
#include "runtime/SilentAudio.h"
#include "runtime/sdl/AudioSwitch.h"
#include "runtime/sdl/DesktopServices.h"
#include "runtime/sdl/EventPump.h"
#include "runtime/sdl/MixerAudio.h"
#include "runtime/sdl/OffscreenPresenter.h"
#include "runtime/sdl/QuitSignals.h"
#include "runtime/sdl/SdlSession.h"
#include "runtime/sdl/WindowLoop.h"
#include "runtime/sdl/WindowPresenter.h"
#include "scene/GameScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace glint {

namespace {
// Headless runs see one fixed local time, so that their output does not depend on the day.
DateTime fixedDate() {
    return {2024, 6, 1, 12, 0, 0};
}

// A stable id for this machine that does not hand out the machine id itself.
std::string desktopDeviceId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    if (id.empty())
        return "desktop";
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char ch : "glintfall:" + id) {
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001B3ull;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i)
        out += HEX[(h >> (i * 4)) & 0xF];
    return out;
}

// At the end of a run, what the store still keeps back is worth a longer wait than a frame can give.
void storeWhatIsLeft(Runtime& runtime) {
    if (const std::size_t left = GameData::store().flush(PrefStore::QUIT_WAIT_MS))
        runtime.log().warning("saved data: " + std::to_string(left) +
                              " changes could not be stored before the game ended");
}

// After the quit step: a score sent then may still be on the wire. Its reply is handled as any other (it
// may carry the rate id), for up to HttpClient::QUIT_WAIT, with the window already gone.
void finishTransfers(Runtime& runtime, WindowPresenter& window) {
    HttpClient* http = HttpClient::find(runtime);
    if (!http || !http->busy())
        return;
    window.hide();
    const double start = SdlSession::seconds();
    double last = start;
    while (http->busy() || runtime.pendingPosts() > 0) {
        const double left = HttpClient::QUIT_WAIT - (SdlSession::seconds() - start);
        if (left <= 0)
            return; // the client abandons what is left when it goes
        http->wait(std::min(left, 0.05));
        const double now = SdlSession::seconds();
        runtime.step(static_cast<float>(now - last));
        last = now;
    }
}

// The same for a headless run, on the frame clock: the network is let settle first, so that the reply
// lands on the frame after the quit step whatever its timing.
void finishHeadless(Runtime& runtime) {
    if (HttpClient* http = HttpClient::find(runtime); http && http->busy()) {
        http->settle(HttpClient::QUIT_WAIT);
        runtime.step();
    }
}
} // namespace

GameApp::GameApp(CommandLine options, std::string assetsDir, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), assetsDir_(std::move(assetsDir)), out_(out), err_(err) {
    // Every user of the folder sees the one the system reaches, so none of them makes a folder that a
    // ".." in the path takes back.
    options_.dataDir = PrivateFolder::resolve(options_.dataDir).string();
    options_.cacheDir = PrivateFolder::resolve(options_.cacheDir).string();
}

std::string GameApp::findAssets(const std::string& fallback) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share/glintfall/assets";
        if (std::filesystem::is_directory(installed, ec))
            return installed.string();
    }
    return fallback;
}

std::string GameApp::soundsDir() const {
    const std::string installed = assetsDir_ + "/sounds";
    std::error_code ec;
    return std::filesystem::is_directory(installed, ec) ? installed : GLINT_BUILT_SOUNDS;
}

void GameApp::setUpGame(Runtime& runtime) const {
    GameData::Platform = options_.platform == "iphone" ? GameConfig::IPHONE : GameConfig::ANDROID;
    GameData::IsDebug = options_.debug;
    if (!options_.server.empty())
        GameData::ServerHost = options_.server;
    PhoneInterface::serverPort = options_.serverPort;
    GameData::setStore(PrefStore::open(options_.dataDir, runtime.log(), runtime.now()));
    runtime.create("SavedData").add<StoreKeeper>();
    if (GameData::store().persistent())
        UHttp::setDataFolder(options_.dataDir);
}

int GameApp::run() {
    try {
        return options_.headless ? runHeadless() : runWindow();
    } catch (const std::exception& e) {
        err_ << "glintfall: " << e.what() << '\n';
        if (!options_.headless)
            err_ << "glintfall: with no display, try --headless --demo (see --help)\n";
        return 1;
    }
}

int GameApp::runWindow() {
    // ---- initialisation ---------------------------------------------------------------------------------
    QuitSignals signals; // first, before any thread is started
    const double started = SdlSession::seconds();
    SdlSession session;
    Runtime runtime(Runtime::Options{
        .seed = options_.seedGiven ? options_.seed : std::random_device{}(),
        .deviceId = desktopDeviceId(),
        .waitForWork = false,
    });
    runtime.log().setDebug(options_.debug);
    // What start-up spends its time on, for --debug.
    auto reached = [&](const char* what) {
        runtime.log().debug("start-up: " + std::string(what) + " after " +
                            std::to_string(static_cast<int>((SdlSession::seconds() - started) * 1000)) +
                            " ms");
    };
    // SDL's own switch: naming a GPU driver draws with it; by default the window draws in software, which
    // repaints only what changed.
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    const bool gpu = driver && *driver && std::string_view(driver) != "software";
    // Pictures drawn at the window's size can be made again: they belong in the cache, not the saved data.
    const std::string rasterDir = options_.cacheDir + "/rasters";
    std::string noFolder;
    if (!PrivateFolder::make(rasterDir, noFolder))
        runtime.log().debug("start-up: no raster cache: " + noFolder);
    WindowPresenter window(
        {.assetsDir = assetsDir_, .rasterDir = rasterDir, .fullscreen = options_.fullscreen, .gpu = gpu},
        runtime.log());
    const QuitSignals::ToLoop quitThroughTheLoop(signals);
    runtime.setScreenSize(window.screenWidth(), window.screenHeight());
    reached("window made");
    // Silent until the first frame is shown: opening the sound device can take a tenth of a second (more
    // where there is none and every driver is tried).
    auto sound = std::make_unique<AudioSwitch>(nullptr);
    AudioSwitch& audio = *sound;
    runtime.setAudioDevice(std::move(sound));
    setUpGame(runtime);
    // The desktop's clipboard and browser, for what the phone's services would do.
    DesktopActivity& desktop = DesktopActivity::running(runtime);
    desktop.clipboard = DesktopServices::setClipboard;
    desktop.urls.setHandler(DesktopServices::openUrl);
    GameScene::build(runtime, soundsDir());
    reached("scene built");

    EventPump events(runtime, window);
    WindowLoop loop(runtime, window, events);
    std::optional<DemoPlayer> demo;
    if (options_.demo) {
        demo.emplace(runtime);
        loop.beforeStep = [&demo] { demo->step(); };
    }

    // ---- the game ---------------------------------------------------------------------------------------
    bool soundOn = false;
    loop.run([&] {
        if (!soundOn && window.shown()) {
            reached("first frame shown");
            audio.switchTo(MixerAudio::open(runtime.log()));
            soundOn = true;
            reached("sound on");
        }
        return false;
    });
    finishTransfers(runtime, window);
    if (options_.debug)
        runtime.log().debug("window: " + std::to_string(window.framesDrawn()) + " frames drawn, " +
                            std::to_string(window.framesSkipped()) + " unchanged (" + window.rendererName() +
                            "), pictures " + std::to_string(window.pictureBytes() >> 10) + " kB");
    storeWhatIsLeft(runtime);

    // ---- the end ----------------------------------------------------------------------------------------
    // The process ends now: a sound device nobody hears is not worth the wait for SDL to drain it.
    MixerAudio::closeAtExit(audio.switchTo(std::make_unique<SilentAudio>()));
    return 0;
}

int GameApp::runHeadless() {
    // ---- initialisation ---------------------------------------------------------------------------------
    std::ifstream file;
    if (!options_.script.empty() && options_.script != "-") {
        file.open(options_.script);
        if (!file) {
            err_ << "glintfall: cannot read the script " << options_.script << '\n';
            return 2;
        }
    }
    Runtime runtime(Runtime::Options{
        .seed = options_.seed,
        .screenWidth = options_.screenWidth,
        .screenHeight = options_.screenHeight,
        .deviceId = "headless",
        .clock = fixedDate,
    });
    runtime.log().setDebug(options_.debug);
    setUpGame(runtime);
    GameScene::build(runtime, soundsDir());
    // The first frame starts the game up, so a script begins on the menu.
    runtime.step();

    std::optional<DemoPlayer> demo;
    if (options_.demo)
        demo.emplace(runtime);
    // Drawn only when a screenshot asks: the game itself needs no pictures.
    std::unique_ptr<OffscreenPresenter> camera;
    ScriptConsole::Hooks hooks{
        .board = [&runtime] { return GameProbe::board(runtime); },
        .state = [&runtime] { return GameProbe::state(runtime); },
        .prefs = [] { return GameProbe::prefs(); },
        .leaderboard = [&runtime] { return GameProbe::leaderboard(runtime); },
        .screenshot =
            [&](const std::string& path, std::string& error) {
                if (!camera)
                    camera = std::make_unique<OffscreenPresenter>(assetsDir_, runtime.log());
                camera->present(runtime);
                return camera->savePng(path, error);
            },
        .beforeStep =
            [&demo, &runtime] {
                // The network answers on the next frame, whatever its timing, so a run repeats.
                if (HttpClient* http = HttpClient::find(runtime))
                    http->settle(HttpClient::TIMEOUT);
                if (demo)
                    demo->step();
            },
    };
    ScriptConsole console(runtime, out_, std::move(hooks));

    // ---- the run ----------------------------------------------------------------------------------------
    int code = 0;
    if (options_.script.empty()) {
        console.execute("wait " + std::to_string(options_.seconds));
        console.execute("state");
        console.execute("quit");
        code = console.exitCode();
    } else {
        code = console.run(options_.script == "-" ? std::cin : file);
    }
    finishHeadless(runtime);
    storeWhatIsLeft(runtime);
    return code;
}

} // namespace glint
