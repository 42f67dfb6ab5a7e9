// One frame of a running mission (no drawing) with many active zombies chasing the player, and what
// one zombie costs of it: the frame should grow linearly with the zombies.
#include <benchmark/benchmark.h>

#include <chrono>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "platform/engine/EngineServices.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/KeyValueStore.h"
#include "support/Arena.h"
#include "support/TestWorld.h"

namespace {

void BM_MissionFrame(benchmark::State& state) {
  const int zombies = static_cast<int>(state.range(0));
  nstest::TestWorld tw(nstest::fixtures() / "game", 3);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(tw.world);
  if (auto* nav = tw.world.system<ns::NavigationSystem>(); nav && zombies > nav->crowdSettings().maxAgents) {
    // The game's crowd holds 1,024 agents; the largest case makes room so every zombie walks.
    ns::CrowdSettings s = nav->crowdSettings();
    s.maxAgents = zombies + 64;
    nav->setCrowdSettings(s);
  }
  tw.world.scenes().loadBuildList();
  tw.world.scenes().loadNow("GameScene");
  ns::GameObject* wave = tw.world.find("Levels/Level1/Wave1");
  const ns::GameObject* zombie = tw.world.resource("Zombie");
  // A ring of zombies 15..45 m out, all heading for the player once they attack.
  for (int i = 0; i < zombies; ++i) {
    tw.world.instantiate(*zombie, nsbench::ringPoint(i), ns::Quat(1, 0, 0, 0), wave);
  }
  tw.frames(2);
  GameController::instance->isGameStarted = true;
  tw.seconds(6);  // past the zombies' 5 s wait: they chase and check their distance every frame
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) tw.world.step(1.0f / 60.0f);
  const double frameUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations());
  const auto live = static_cast<double>(tw.world.findObjectsOfType<ZombieBehaviour>().size());
  state.counters["zombies"] = live;
  state.counters["us_per_zombie"] = frameUs / live;
  state.SetLabel("time = cost of one frame");
}
BENCHMARK(BM_MissionFrame)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
