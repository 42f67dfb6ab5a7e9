#pragma once
// Shared by the game benchmarks: the game scene loaded at a level, and one headless autoplay mission
// timed by wall and by thread CPU time.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "LevelChoice.h"
#include "automation/Automation.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"

namespace nsbench {

inline constexpr float kDt = 1.0f / 60.0f;

/// Loads the game scene now with `level` (1-based) chosen, as --level does.
inline void loadLevel(ns::World& world, int level) {
  world.scenes().setPrepareHook([level](const std::string&, auto& roots) { applyLevelChoice(roots, {level, {}}); });
  world.scenes().loadBuildList();
  world.scenes().loadNow("GameScene");
}

struct Mission {
  double runTime = 0;
  double wallTime = 0;
  double cpuTime = 0;  // of this thread: steadier than wall time on a shared machine
  long frames = 0;
};

inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// `missions` headless autoplay missions of level 1 in a fresh world with no drawing (the load untimed).
inline Mission autoplayMission(int missions = 1) {
  ns::World world({NS_ASSETS_DIR, 1});
  world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(world);
  loadLevel(world, 1);
  std::string error;
  AutomationOptions options;
  options.autoplay = true;
  options.missions = missions;
  auto bot = Automation::create(options, error);
  if (!bot) {
    std::fprintf(stderr, "autoplay: %s\n", error.c_str());
    return {};
  }
  Mission m;
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = threadCpuSeconds();
  while (!bot->done() && m.runTime < 900.0 * missions) {
    bot->beforeFrame(world, m.runTime);
    world.step(kDt);
    m.runTime += kDt;
    ++m.frames;
  }
  m.wallTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  m.cpuTime = threadCpuSeconds() - cpu0;
  return m;
}

}  // namespace nsbench
