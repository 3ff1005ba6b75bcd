// A whole game, headless and undrawn, played by the demo player from the first frame to the opening of
// the game-over step, in frames of 1/60 s; reported as simulated frames per second of one core.
#include "board/MainPage.h"
#include "program/DemoPlayer.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace glint;

void WholeGameWithDemoPlayer(benchmark::State& state) {
    std::uint64_t seed = 1;
    double frames = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Runtime>(Runtime::Options{.seed = seed++});
        rt->log().setSink(nullptr);
        GameScene::build(*rt);
        MainPage* page = GameScene::openGame(*rt);
        DemoPlayer demo(*rt);
        state.ResumeTiming();
        while (!page->overWinsShown && rt->time() < 7200) {
            demo.step();
            rt->step();
            ++frames;
        }
        state.PauseTiming();
        gameSeconds += rt->time();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["game_seconds"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(WholeGameWithDemoPlayer)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
