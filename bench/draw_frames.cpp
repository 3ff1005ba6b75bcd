// The drawing alone, offscreen, with the window's drawing code (SceneDrawer and its PictureCache on SDL's
// software renderer), at the size the window has under Xvfb at 1280 x 1024 (553 x 922), on three scenes:
//   Menu     the menu page, settled
//   Effects  the game page a few frames after a tap on a full field of one colour (142 explosions)
//   Pause    the game page with the pause window open
// Per scene: the draw list (Runtime::drawList), its layout into quads (SceneDrawer::layout), the hit test
// of a press (Runtime::hitTest), a whole frame from warm rasters (OffscreenPresenter::present), and the
// first frame from nothing (every picture rasterised, as a cold start does) and from rasters kept on disk
// (as a warm start does). Then the window's way of drawing a game, phase by phase: a wake of the untouched
// board (the time bar moves ten times a second) and CLICKS clicks over ten seconds, stepped as WindowLoop
// steps (at most 60 frames a second, sleeping until something is due), repainting only what changed. What
// the window then pushes to the X server is not here: bench/measure-window measures the real window.
#include "app/GameControl.h"
#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/sdl/OffscreenPresenter.h"
#include "runtime/sdl/PictureCache.h"
#include "runtime/sdl/SceneDrawer.h"
#include "scene/GameScene.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace glint;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 553;
constexpr int HEIGHT = 922;
constexpr int DX = GameConfig::DIMENSION_X;
constexpr int DY = GameConfig::DIMENSION_Y;
constexpr int CLICKS = 50;
constexpr float CLICK_SECONDS = 10;

enum Shot { MENU, EFFECTS, PAUSE, BOARD };
const char* const SHOT_NAMES[] = {"Menu", "Effects", "Pause"};

// Design pixels (480 x 800) to screen pixels.
float screenX(float designX) {
    return designX * static_cast<float>(WIDTH) / 480;
}
float screenY(float designY) {
    return designY * static_cast<float>(HEIGHT) / 800;
}

// A software renderer drawing into memory, as the window's is into its surface.
class Canvas {
public:
    explicit Canvas(std::string rasterDir = {}) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_)
            throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
        drawer_ = std::make_unique<SceneDrawer>(renderer_, GLINT_ASSETS, log_, std::move(rasterDir));
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        drawer_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    SceneDrawer& drawer() { return *drawer_; }

    // Everything, as WindowPresenter draws a frame it must repaint whole.
    void paintAll(const std::vector<SceneDrawer::Quad>& quads) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        drawer_->draw(quads);
        SDL_RenderFlush(renderer_);
    }
    // Only the rectangles that changed, as WindowPresenter draws the frames after its first; the pixels it
    // would push to the window.
    long paintChanges(const std::vector<SceneDrawer::Quad>& quads,
                      const std::vector<SceneDrawer::Rect>& rects) {
        long pixels = 0;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        for (const SceneDrawer::Rect& changed : rects) {
            const int x0 = std::max(changed.x, 0);
            const int y0 = std::max(changed.y, 0);
            const int x1 = std::min(changed.x + changed.w, WIDTH);
            const int y1 = std::min(changed.y + changed.h, HEIGHT);
            if (x1 <= x0 || y1 <= y0)
                continue;
            const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderSetClipRect(renderer_, &clip);
            SDL_RenderFillRect(renderer_, &clip);
            drawer_->draw(quads, {clip.x, clip.y, clip.w, clip.h});
            pixels += static_cast<long>(clip.w) * clip.h;
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderFlush(renderer_);
        return pixels;
    }

private:
    Log log_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneDrawer> drawer_;
};

// The whole game as the program builds it, on the stepped clock and an in-memory store.
struct Scene {
    std::unique_ptr<Runtime> rt;
    MainPage* page = nullptr;
    float hitX = 0; // a press that lands on something of the scene
    float hitY = 0;

    explicit Scene(Shot shot, std::uint64_t seed = 42) {
        GameData::setStore(nullptr);
        GameData::Init = false;
        GameControl::GAME_STATE = 0;
        rt = std::make_unique<Runtime>(
            Runtime::Options{.seed = seed, .screenWidth = WIDTH, .screenHeight = HEIGHT});
        rt->log().setSink(nullptr);
        GameScene::build(*rt, GLINT_BUILT_SOUNDS);
        if (shot == MENU) {
            settle(2);
            aimAt("PlayButton");
            return;
        }
        page = GameScene::openGame(*rt);
        if (!page)
            throw std::runtime_error("the game page did not open");
        settle(1);
        if (shot == BOARD)
            return;
        if (shot == EFFECTS) {
            bigTap();
            settle(0.15f);
            hitX = screenX(240);
            hitY = screenY(650);
        } else if (shot == PAUSE) {
            rt->keyDown("p");
            settle(1.5f);
            aimAt("ReumseBtn");
        }
    }

    void settle(float seconds) {
        for (float t = 0; t < seconds; t += Runtime::DEFAULT_STEP)
            rt->step();
    }

    void aimAt(std::string_view name) {
        SceneObject* o = rt->find(name, true);
        if (!o)
            throw std::runtime_error("no " + std::string(name) + " on screen");
        const Vec3 p = rt->mainCamera()->worldToScreen(o->position());
        hitX = p.x;
        hitY = p.y;
    }

    // The field full of one colour, pressed at the bottom in the middle: the largest group there is.
    void bigTap() {
        for (auto& row : page->blocks)
            for (auto& cell : row) {
                if (Block* b = cell.get())
                    b->object().destroy();
                cell.reset();
            }
        rt->step();
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c)
                publicMethods::Set2AryBlock(page->blocks, r, c, page->newBlock(c, r, 0, false), false);
        rt->step();
        Block* pressed = publicMethods::Get2AryBlock(page->blocks, DY - 1, DX / 2, false, nullptr);
        const Vec3 p = rt->mainCamera()->worldToScreen(pressed->object().position());
        rt->pointerDown(p.x, p.y);
        rt->pointerUp(p.x, p.y);
        rt->step();
    }
};

void DrawList(benchmark::State& state) {
    Scene scene(static_cast<Shot>(state.range(0)));
    std::size_t pictures = 0;
    for (auto _ : state) {
        std::vector<PictureRenderer*> list = scene.rt->drawList();
        pictures = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetLabel(SHOT_NAMES[state.range(0)]);
    state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(DrawList)->DenseRange(MENU, PAUSE)->Unit(benchmark::kMicrosecond);

void Layout(benchmark::State& state) {
    Scene scene(static_cast<Shot>(state.range(0)));
    const std::vector<PictureRenderer*> list = scene.rt->drawList();
    std::vector<SceneDrawer::Quad> quads;
    for (auto _ : state) {
        SceneDrawer::layout(*scene.rt, list, {}, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.SetLabel(SHOT_NAMES[state.range(0)]);
    state.counters["quads"] = static_cast<double>(quads.size());
}
BENCHMARK(Layout)->DenseRange(MENU, PAUSE)->Unit(benchmark::kMicrosecond);

void HitTest(benchmark::State& state) {
    Scene scene(static_cast<Shot>(state.range(0)));
    if (!scene.rt->hitTest(scene.hitX, scene.hitY))
        state.SkipWithError("the press lands on nothing");
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.rt->hitTest(scene.hitX, scene.hitY));
    state.SetLabel(SHOT_NAMES[state.range(0)]);
}
BENCHMARK(HitTest)->DenseRange(MENU, PAUSE)->Unit(benchmark::kMicrosecond);

// A whole frame with every raster made already: what a full repaint of the window costs.
void WholeFrame(benchmark::State& state) {
    Scene scene(static_cast<Shot>(state.range(0)));
    OffscreenPresenter presenter(GLINT_ASSETS, scene.rt->log());
    presenter.present(*scene.rt);
    for (auto _ : state)
        presenter.present(*scene.rt);
    state.SetLabel(SHOT_NAMES[state.range(0)]);
    state.counters["pixels"] = WIDTH * HEIGHT;
}
BENCHMARK(WholeFrame)->DenseRange(MENU, PAUSE)->Unit(benchmark::kMillisecond);

// The first frame of a fresh picture cache: every picture rasterised from its SVG (range 1: 0), or read
// from the raster files a previous start kept (range 1: 1).
void FirstFrame(benchmark::State& state) {
    Scene scene(static_cast<Shot>(state.range(0)));
    const bool kept = state.range(1) != 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("glint-draw-frames-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::vector<PictureRenderer*> list = scene.rt->drawList();
    std::vector<SceneDrawer::Quad> quads;
    SceneDrawer::layout(*scene.rt, list, {}, quads);
    if (kept) {
        Canvas first(dir.string());
        first.paintAll(quads);
    }
    std::size_t rasterised = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Canvas canvas(kept ? dir.string() : std::string{});
        canvas.paintAll(quads);
        rasterised = canvas.drawer().pictures().rasterised();
        bytes = canvas.drawer().pictures().bytes();
    }
    std::filesystem::remove_all(dir);
    state.SetLabel(std::string(SHOT_NAMES[state.range(0)]) + (kept ? ", rasters kept" : ", from SVG"));
    state.counters["rasters"] = static_cast<double>(rasterised);
    state.counters["raster_MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(FirstFrame)
    ->ArgsProduct({{MENU, EFFECTS, PAUSE}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// What the window does per frame, in its phases, summed over a benchmark iteration.
struct Phases {
    double logic = 0;   // Runtime::step, without drawing
    double list = 0;    // Runtime::drawList
    double layout = 0;  // SceneDrawer::layout
    double changes = 0; // SceneDrawer::changes
    double paint = 0;   // the changed rectangles painted, new rasters included
    double frames = 0;
    double pixels = 0; // painted, and so pushed to the window
    double rasters = 0;

    // Per `per` iterations, times in microseconds (or milliseconds with `ms`).
    void report(benchmark::State& state, double per, bool ms = false) const {
        const std::string unit = ms ? "_ms" : "_us";
        const auto time = [per, ms](double s) { return s / per * (ms ? 1e3 : 1e6); };
        state.counters["logic" + unit] = time(logic);
        state.counters["list" + unit] = time(list);
        state.counters["layout" + unit] = time(layout);
        state.counters["changes" + unit] = time(changes);
        state.counters["paint" + unit] = time(paint);
        state.counters["frames"] = frames / per;
        state.counters["pixels"] = pixels / per;
        state.counters["rasters"] = rasters / per;
    }
};

// The game page as the window shows it, untouched since it opened: its own canvas with the first frame
// painted.
struct Window {
    Scene scene{BOARD};
    Canvas canvas;
    std::vector<SceneDrawer::Quad> onScreen;
    std::vector<SceneDrawer::Quad> next;
    float opened = 0; // game time when the board was first shown

    Window() {
        SceneDrawer::layout(*scene.rt, scene.rt->drawList(), {}, onScreen);
        canvas.paintAll(onScreen);
        opened = scene.rt->time();
    }

    // One frame of WindowLoop and WindowPresenter: step by dt, then repaint what changed. Returns its time.
    double frame(float dt, Phases& p) {
        Runtime& rt = *scene.rt;
        const auto start = Clock::now();
        rt.step(dt);
        const auto stepped = Clock::now();
        const std::vector<PictureRenderer*> list = rt.drawList();
        const auto listed = Clock::now();
        SceneDrawer::layout(rt, list, {}, next);
        const auto laid = Clock::now();
        const std::vector<SceneDrawer::Rect> rects = SceneDrawer::changes(onScreen, next);
        const auto compared = Clock::now();
        const std::size_t before = canvas.drawer().pictures().rasterised();
        if (!rects.empty())
            p.pixels += static_cast<double>(canvas.paintChanges(next, rects));
        const auto painted = Clock::now();
        p.rasters += static_cast<double>(canvas.drawer().pictures().rasterised() - before);
        onScreen.swap(next);
        p.frames += 1;
        const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        p.logic += seconds(start, stepped);
        p.list += seconds(stepped, listed);
        p.layout += seconds(listed, laid);
        p.changes += seconds(laid, compared);
        p.paint += seconds(compared, painted);
        return seconds(start, painted);
    }

    // How long WindowLoop sleeps before the next step, in game seconds. It wakes a little after what it
    // asked for (the poll's timeout, the scheduler); stepping by exactly nextDueIn() can land a hair before
    // a timer's due time and take an extra, empty wake.
    double interval() const { return std::max<double>(Runtime::DEFAULT_STEP, scene.rt->nextDueIn() + LATE); }
    static constexpr double LATE = 0.001;
};

// One wake of the window on the untouched board. Most wakes move the time bar; a few frames lift the whole
// board by a row (rise_*: those that repaint more than RISE_PIXELS). A board is played for 20 s (rows rise
// meanwhile) before a fresh one takes its place, outside the time measured.
void IdleBoardWake(benchmark::State& state) {
    constexpr double RISE_PIXELS = 20000;
    auto window = std::make_unique<Window>();
    Phases phases;
    double gameSeconds = 0;
    double rises = 0;
    double riseSeconds = 0;
    double riseMiB = 0;
    double total = 0;
    for (auto _ : state) {
        if (window->scene.rt->time() - window->opened > 20)
            window = std::make_unique<Window>();
        const float dt = window->interval();
        gameSeconds += dt;
        const double pixels = phases.pixels;
        const double seconds = window->frame(dt, phases);
        if (phases.pixels - pixels > RISE_PIXELS) {
            rises += 1;
            riseSeconds += seconds;
            riseMiB += (phases.pixels - pixels) * 4 / (1 << 20);
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double wakes = static_cast<double>(state.iterations());
    phases.report(state, wakes);
    state.counters["wakes_per_s"] = wakes / gameSeconds;
    state.counters["bar_wake_us"] = wakes > rises ? (total - riseSeconds) / (wakes - rises) * 1e6 : 0;
    state.counters["rise_frame_us"] = rises > 0 ? riseSeconds / rises * 1e6 : 0;
    state.counters["rise_frames_per_s"] = rises / gameSeconds;
    state.counters["rise_share"] = total > 0 ? riseSeconds / total : 0;
    state.counters["rise_MiB"] = rises > 0 ? riseMiB / rises : 0;
}
BENCHMARK(IdleBoardWake)->UseManualTime()->Unit(benchmark::kMicrosecond);

// CLICKS clicks on board cells over CLICK_SECONDS of game time, in the order bench/measure-window clicks
// them, on a fresh board each time; reported per click sequence.
void Clicks(benchmark::State& state) {
    Phases phases;
    double score = 0;
    for (auto _ : state) {
        Window window;
        Runtime& rt = *window.scene.rt;
        double busy = 0;
        const double start = rt.time();
        int done = 0;
        while (rt.time() - start < CLICK_SECONDS) {
            const double tapAt = start + static_cast<double>(done + 1) * CLICK_SECONDS / CLICKS;
            double wake = rt.time() + window.interval();
            // Input wakes the loop, which still steps at most 60 times a second.
            if (done < CLICKS && tapAt < wake) {
                wake = std::max(tapAt, rt.time() + Runtime::DEFAULT_STEP);
                const int cell = (done * 7919 + 13) % (DX * 6);
                const float x = screenX(8 + (static_cast<float>(cell % DX) + 0.5f) * 464 / DX);
                const float y = screenY(439 + (static_cast<float>(cell / DX) + 0.5f) * 252 / 6);
                rt.pointerDown(x, y);
                rt.pointerUp(x, y);
                ++done;
            }
            busy += window.frame(wake - rt.time(), phases);
        }
        state.SetIterationTime(busy);
        score += window.scene.page->score();
    }
    phases.report(state, static_cast<double>(state.iterations()), true);
    state.counters["score"] = score / static_cast<double>(state.iterations());
}
BENCHMARK(Clicks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
