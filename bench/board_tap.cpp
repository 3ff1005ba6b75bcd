// Cost of resolving one tap (the jewel's press handler through blockClicked: group search, scoring,
// removal with one explosion per jewel, locking, the explosion delay): on a full field of one colour, the
// largest group there is (143 jewels, which leaves a plain bomb), and on a random full field of the three
// colours of level 1, tapping its largest group.
#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "runtime/Runtime.h"
#include "scene/GameScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>

namespace {

using namespace glint;

constexpr int DX = GameConfig::DIMENSION_X;
constexpr int DY = GameConfig::DIMENSION_Y;

struct Board {
    Runtime rt{Runtime::Options{.seed = 42}};
    MainPage* page = nullptr;

    Board() {
        rt.log().setSink(nullptr);
        GameScene::build(rt);
        page = GameScene::openGame(rt);
        page->nextTimer->ClearInterval(); // no rows rise meanwhile
        rt.step();
    }

    Block* at(int r, int c) const { return publicMethods::Get2AryBlock(page->blocks, r, c, false, nullptr); }

    // Clears the board, its effects and any tap under way, then fills the field with colour(r, c).
    template <class Colour> void fill(Colour colour) {
        for (auto& row : page->blocks)
            for (auto& cell : row) {
                if (Block* b = cell.get())
                    b->object().destroy();
                cell.reset();
            }
        for (const auto& child : page->object().children()) {
            const std::string_view name = child->name();
            if (name.starts_with("Exp_") || name == "BombExplosion" || name == "RowBomb_link" ||
                name == "PopScore_link")
                child->destroy();
        }
        page->explodeTimer->ClearInterval();
        page->isExploding = false;
        // Long enough for the sounds of the last tap to end, which keeps the audio output's voices few.
        rt.step(5);
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c)
                publicMethods::Set2AryBlock(page->blocks, r, c, page->newBlock(c, r, colour(r, c), false),
                                            false);
    }
};

// The set-up of each tap is far longer than the tap; only the tap is timed, on the steady clock (pausing
// the benchmark's own timer costs more than a small tap).
template <class F> void timed(benchmark::State& state, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void TapFullFieldOneColour(benchmark::State& state) {
    Board board;
    for (auto _ : state) {
        board.fill([](int, int) { return 0; });
        Block* pressed = board.at(DY - 1, DX / 2);
        timed(state, [&] { pressed->onTouchBegan(); });
    }
    if (board.page->score() == 0)
        state.SkipWithError("the tap did not score");
    state.counters["jewels"] = DX * DY;
}
BENCHMARK(TapFullFieldOneColour)->UseManualTime()->Unit(benchmark::kMicrosecond);

void TapRandomFullField(benchmark::State& state) {
    Board board;
    Random& random = board.rt.random();
    double destroyed = 0;
    for (auto _ : state) {
        board.fill([&](int, int) {
            return GameConfig::BLOCK_COLOURS[static_cast<std::size_t>(random.range(0, 3))];
        });
        Block* pressed = nullptr;
        std::size_t best = 0;
        for (int r = 0; r < DY; ++r)
            for (int c = 0; c < DX; ++c)
                if (const std::size_t n = board.page->getGroup(*board.at(r, c)).size(); n > best) {
                    best = n;
                    pressed = board.at(r, c);
                }
        destroyed += static_cast<double>(best);
        timed(state, [&] { pressed->onTouchBegan(); });
    }
    state.counters["group"] = benchmark::Counter(destroyed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(TapRandomFullField)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The frame right after a full-field tap: it admits the 142 explosions and frees the destroyed jewels.
void FrameAfterFullFieldTap(benchmark::State& state) {
    Board board;
    for (auto _ : state) {
        board.fill([](int, int) { return 0; });
        board.at(DY - 1, DX / 2)->onTouchBegan();
        timed(state, [&] { board.rt.step(); });
    }
}
BENCHMARK(FrameAfterFullFieldTap)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
