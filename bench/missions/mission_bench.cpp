// One frame of a running mission (no drawing) with many active zombies chasing the player, and what
// one zombie costs of it: the frame should grow linearly with the zombies.
//
// Every run measures the same 600 frames (10 s of the chase, from 6 s after the start, while the
// zombies walk in): the frame's cost changes as they close in, so a run of its own length would
// measure another stretch of the mission. Five repetitions, each from a fresh scene; the median counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "enemies/ZombieBehaviour.h"
#include "support/MissionChase.h"

namespace {

void BM_MissionFrame(benchmark::State& state) {
  auto tw = nsbench::missionChase(static_cast<int>(state.range(0)));
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) tw->world.step(1.0f / 60.0f);
  const double frameUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations());
  const auto live = static_cast<double>(tw->world.findObjectsOfType<ZombieBehaviour>().size());
  state.counters["zombies"] = live;
  state.counters["us_per_zombie"] = frameUs / live;
  state.SetLabel("time = cost of one frame");
}
BENCHMARK(BM_MissionFrame)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
