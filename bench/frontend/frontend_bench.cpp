// How long a player waits in the front end, headless and offline: from the program's world being
// made to the main menu on screen, and from a level chosen on the mission page to the first frame
// of play in the game scene (through the loading screen and its two seconds of game time).
// Goals on the development machine: under 300 ms and under 500 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "frontend/MissionSelection.h"
#include "frontend/PageHandler.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrameLimit = 6000;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::unique_ptr<ns::World> makeWorld() {
  auto world = std::make_unique<ns::World>(ns::WorldConfig{NS_ASSETS_DIR, 1});
  world->addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions options;  // as the program runs: navigation meshes cached on disk
  options.navCacheDir = ns::NavigationSystem::defaultCacheDir();
  ns::installEngineServices(*world, options);
  world->scenes().loadBuildList();
  return world;
}

bool mainMenuShown() {
  const PageHandler* pages = PageHandler::instance.get();
  return pages && pages->menuPage && pages->menuPage->activeInHierarchy();
}

/// Steps until the main menu shows; false when it never does.
bool runToMainMenu(ns::World& world) {
  for (int i = 0; i < kFrameLimit && !mainMenuShown(); ++i) world.step(kDt);
  return mainMenuShown();
}

void BM_StartUpToMainMenu(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto world = makeWorld();
    world->scenes().loadNow("StartScene");
    const bool reached = runToMainMenu(*world);
    state.SetIterationTime(millisecondsSince(t0) / 1000);
    if (!reached) state.SkipWithError("the main menu never showed");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_LevelChosenToFirstFrameOfPlay(benchmark::State& state) {
  for (auto _ : state) {
    auto world = makeWorld();
    world->scenes().loadNow("StartScene");
    if (!runToMainMenu(*world)) state.SkipWithError("the main menu never showed");
    PageHandler::instance->Levelselection_Open();
    world->step(kDt);
    MissionSelection* missions = MissionSelection::_instance.get();
    if (!missions) {
      state.SkipWithError("no mission page");
      break;
    }
    const auto t0 = Clock::now();
    missions->LevelSelected(1);
    int frames = 0;
    for (; frames < kFrameLimit && world->scenes().activeName() != "GameScene"; ++frames) world->step(kDt);
    world->step(kDt);  // the game scene's first frame
    state.SetIterationTime(millisecondsSince(t0) / 1000);
    if (frames >= kFrameLimit) state.SkipWithError("the game scene never opened");
    state.counters["frames"] = frames + 1;
  }
}
BENCHMARK(BM_LevelChosenToFirstFrameOfPlay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
