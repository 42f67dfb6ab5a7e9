// Frame cost of the core: many updating components, many pending timed calls, many routines.
#include <benchmark/benchmark.h>

#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace {

// Measures what a world step costs under three loads built on one small component: per-frame
// updates, repeating calls made by name, and suspended coroutines. Each case fills a fresh world
// before its timed loop, then one iteration is one step.
struct Spinner : ns::Component {
  float angle = 0;
  void onUpdate() override { angle += 90.0f * world().time().deltaTime; }
  void Tick() { angle += 1; }
};

}  // namespace

// The string given here is the name the repeating calls below use, so the two must match.
NS_REGISTER_COMPONENT(Spinner) { t.op("Tick", &Spinner::Tick); }

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_Update10kComponents(benchmark::State& state) {
  ns::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.createObject("s").addComponent<Spinner>();
  world.step(kDt);
  for (auto _ : state) world.step(kDt);
  state.SetLabel("time = cost of one frame");
}
BENCHMARK(BM_Update10kComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The 600 start offsets, one frame apart, fill the 10 s period: with 10000 objects, 16 or 17 calls
// fall due a frame once the first have begun.
void BM_PendingTimedCalls10k(benchmark::State& state) {
  ns::World world;
  const int n = static_cast<int>(state.range(0));
  std::vector<Spinner*> spinners;
  for (int i = 0; i < n; ++i) {
    auto& s = world.createObject("s").addComponent<Spinner>();
    s.setEnabled(false);  // measure the timers, not updates
    // Spread over 1..11 s and repeating: some fire each frame, all stay pending.
    s.invokeRepeating("Tick", 1.0f + static_cast<float>(i % 600) / 60.0f, 10.0f);
  }
  world.step(kDt);
  for (auto _ : state) world.step(kDt);
  state.counters["pending"] = static_cast<double>(world.timers().size());
  state.SetLabel("time = cost of one frame");
}
BENCHMARK(BM_PendingTimedCalls10k)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each wait suspends the routine, so the endless loop does not block the step. It keeps a
// reference, so the component must outlive it.
ns::Routine waitLoop(Spinner& s) {
  for (;;) {
    co_await ns::waitSeconds(0.5f);
    s.Tick();
  }
}

// All routines start together with equal waits, so they resume in bursts about every 30 frames;
// the reported time averages busy and idle frames.
void BM_Routines1k(benchmark::State& state) {
  ns::World world;
  for (int i = 0; i < 1000; ++i) {
    auto& s = world.createObject("s").addComponent<Spinner>();
    s.startRoutine(waitLoop(s));
  }
  for (auto _ : state) world.step(kDt);
}
BENCHMARK(BM_Routines1k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
