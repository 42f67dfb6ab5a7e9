// An asynchronous load of the game scene with a cold navigation cache: the longest frame while it
// loads and switches and the load's total time. The goal (longest frame under 16 ms) is for the
// timed slices a player's window uses; headless runs' fixed slices (two tiles a frame, the switch in
// the last slice's frame) repeat frame for frame instead and are measured beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/core/SceneManager.h"
#include "platform/engine/EngineServices.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

// The calling thread's CPU time (ms): what a frame cost itself, without the time other programs
// on a shared machine took the core away.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void asyncGameSceneLoadColdNavCache(benchmark::State& state, double sliceMs) {
  double longest = 0, longestCpu = 0, switchFrame = 0, total = 0, frames = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path cache = nstest::tempPath("switch-bench-" + std::to_string(run++));
    std::filesystem::remove_all(cache);  // cold: nothing cached yet
    {
      nstest::TestWorld tw(nstest::gameAssets(), 1);
      tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
      ns::EngineOptions options;
      options.navCacheDir = cache;
      ns::installEngineServices(tw.world, options);
      tw.world.scenes().loadBuildList();
      tw.world.scenes().loadNow("InGame");
      tw.world.scenes().setSliceBudget(sliceMs);
      tw.frames(2);
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      auto load = tw.world.scenes().loadAsync("GameScene");
      int n = 0;
      while (!load->isDone() && n < 2000) {
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuMs();
        tw.world.step(1.0f / 60.0f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        longest = std::max(longest, ms);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu0);
        if (load->isDone()) switchFrame = std::max(switchFrame, ms);
        ++n;
      }
      total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      frames += n;
      state.PauseTiming();
      if (!load->isDone() || load->failed()) state.SkipWithError("the load did not finish");
      const auto* nav = tw.world.system<ns::NavigationSystem>();
      if (!nav || !nav->hasMesh()) state.SkipWithError("no navigation mesh after the switch");
    }
    std::filesystem::remove_all(cache);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["longest_frame_ms"] = longest;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
  state.counters["switch_frame_ms"] = switchFrame;
  state.counters["load_ms"] = total / runs;
  state.counters["frames"] = frames / runs;
  state.SetLabel(sliceMs > 0 ? "time = whole load; goal: longest_frame_ms under 16"
                             : "time = whole load; fixed slices");
}

void BM_AsyncGameSceneLoadColdNavCache(benchmark::State& state) {
  asyncGameSceneLoadColdNavCache(state, ns::SceneManager::kWindowSliceMs);
}
BENCHMARK(BM_AsyncGameSceneLoadColdNavCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AsyncGameSceneLoadColdNavCacheFixedSlices(benchmark::State& state) { asyncGameSceneLoadColdNavCache(state, 0); }
BENCHMARK(BM_AsyncGameSceneLoadColdNavCacheFixedSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
