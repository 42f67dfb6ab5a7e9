// One frame of a running mission (no drawing) with many active zombies chasing the player.
#include <benchmark/benchmark.h>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestWorld.h"

namespace {

void BM_MissionFrame(benchmark::State& state) {
  const int zombies = static_cast<int>(state.range(0));
  nstest::TestWorld tw(nstest::fixtures() / "game", 3);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(tw.world);
  tw.world.scenes().loadBuildList();
  tw.world.scenes().loadNow("GameScene");
  ns::GameObject* wave = tw.world.find("Levels/Level1/Wave1");
  const ns::GameObject* zombie = tw.world.resource("Zombie");
  // A ring of zombies 15..45 m out, all heading for the player once they attack.
  for (int i = 0; i < zombies; ++i) {
    const float a = static_cast<float>(i) * 2.39996f;  // golden angle: an even spread
    const float r = 15.0f + 30.0f * static_cast<float>(i % 97) / 97.0f;
    tw.world.instantiate(*zombie, ns::Vec3(r * std::sin(a), 0, r * std::cos(a)), ns::Quat(1, 0, 0, 0), wave);
  }
  tw.frames(2);
  GameController::instance->isGameStarted = true;
  tw.seconds(6);  // past the zombies' 5 s wait: they chase and check their distance every frame
  for (auto _ : state) tw.world.step(1.0f / 60.0f);
  state.counters["zombies"] = static_cast<double>(tw.world.findObjectsOfType<ZombieBehaviour>().size());
  state.SetLabel("time = cost of one frame");
}
BENCHMARK(BM_MissionFrame)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
