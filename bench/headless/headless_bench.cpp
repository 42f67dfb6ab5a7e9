// Speed of the game with nothing drawn: one level-1 autoplay mission as a multiple of real time
// (printed, repeated runs give the spread), and the per-frame cost of the phases it spends its time
// in, as Google Benchmark cases. Pin it to measurement cores: `taskset -c 2,3 bench_headless`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "missions/GameController.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "support/AutoplayMission.h"

namespace {

using nsbench::autoplayMission;
using nsbench::kDt;
using nsbench::loadLevel;
using nsbench::Mission;

// A whole mission per iteration; the counter is the speed as a multiple of real time.
void BM_AutoplayMission(benchmark::State& state) {
  double run = 0, wall = 0;
  for (auto _ : state) {
    const Mission m = autoplayMission();
    run += m.runTime;
    wall += m.wallTime;
    state.counters["frames"] = static_cast<double>(m.frames);
  }
  state.counters["timesRealTime"] = wall > 0 ? run / wall : 0;
}
BENCHMARK(BM_AutoplayMission)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading the game scene again in a world that has loaded it once (the next mission's reload).
void BM_SceneReload(benchmark::State& state) {
  ns::World world({NS_ASSETS_DIR, 1});
  world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(world);
  loadLevel(world, 1);
  world.step(kDt);
  for (auto _ : state) {
    world.scenes().loadNow("GameScene");
    world.step(kDt);
  }
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond);

// A frame of play with the zombies walking and nobody shooting. Every run measures the same 600
// frames (10 s, from 6 s after the game starts, past the zombies' 5 s wait, while they walk in): the
// frame's cost changes as they close in and attack, so a run of its own length would measure another
// stretch of the mission (one of the default length went on for 18 minutes of play).
void BM_PlayFrame(benchmark::State& state) {
  ns::World world({NS_ASSETS_DIR, 1});
  world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(world);
  loadLevel(world, 1);
  for (int i = 0; i < 60; ++i) world.step(kDt);
  if (GameController::instance) GameController::instance->isGameStarted = true;
  for (int i = 0; i < 360; ++i) world.step(kDt);
  for (auto _ : state) world.step(kDt);
}
BENCHMARK(BM_PlayFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly();

}  // namespace

// `--mission [N]` prints only the figure the game benchmark prints, the median of N runs (3).
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--mission") == 0) {
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> speeds, cpuSpeeds;
    for (int i = 0; i < runs; ++i) {
      const Mission m = autoplayMission();
      speeds.push_back(m.wallTime > 0 ? m.runTime / m.wallTime : 0);
      cpuSpeeds.push_back(m.cpuTime > 0 ? m.runTime / m.cpuTime : 0);
      std::printf("run %d: %.1f s of run time, %ld frames, %.3f s wall, %.3f s cpu: %.0f times real time\n", i + 1,
                  m.runTime, m.frames, m.wallTime, m.cpuTime, speeds.back());
    }
    std::sort(speeds.begin(), speeds.end());
    std::sort(cpuSpeeds.begin(), cpuSpeeds.end());
    std::printf("by cpu time of the thread: %.0f times real time (median)\n", cpuSpeeds[cpuSpeeds.size() / 2]);
    std::printf("headless autoplay mission: %.0f times real time (median of %d)\n", speeds[speeds.size() / 2], runs);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
