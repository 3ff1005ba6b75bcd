// Cost of one frame per live object: each object has a sprite callback, a repeating timer and a running
// tween, all firing every frame.
#include "display/IntervalTimer.h"
#include "display/Sprite.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

using namespace glint;

class Ticker : public Sprite {
public:
    static const MethodTable& methods() {
        static const MethodTable table(nullptr, {MethodTable::bind<&Ticker::tick>("tick"),
                                                 MethodTable::bind<&Ticker::onTime>("onTime")});
        return table;
    }
    void tick() { ++ticks; }
    void onTime(const ParamsPtr&) { ++fires; }
    int ticks = 0;
    int fires = 0;
};

void FrameStep(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    Runtime rt;
    rt.log().setSink(nullptr);
    for (int i = 0; i < objects; ++i) {
        SceneObject& o = rt.create("object");
        auto& ticker = o.add<Ticker>();
        ticker.DalayTime = 0;
        ticker.onEnterFrame("tick");
        SceneObject& timerObject = rt.create("Timer_" + std::to_string(i), &o);
        auto& timer = timerObject.add<IntervalTimer>();
        timer.StartIntervalLoop("onTime", Params::make(), ObjectRef(&o), 0, 0);
        Tween::moveX(o, 100, {.time = 1e9f, .ease = "linear"});
    }
    rt.step();
    for (auto _ : state)
        rt.step();
    // Seconds per object-frame, printed with an SI prefix (n = nanoseconds).
    state.counters["per_object_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameStep)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
