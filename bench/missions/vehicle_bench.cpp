// One frame of a running vehicle mission (no drawing): four armed pickups with riders driving the
// shipped ring road of level 7, and 200 zombies chasing the player.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/CarBehaviour.h"
#include "enemies/CarWayPointsContainer.h"
#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "player/CharacterController.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

constexpr int kVehicleLevel = 7;

void BM_MissionFrameWithVehicles(benchmark::State& state) {
  const int vehicles = static_cast<int>(state.range(0));
  const int zombies = static_cast<int>(state.range(1));
  nstest::TestWorld tw(nstest::gameAssets(), 3);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions options;
  options.navCacheDir = nstest::tempPath("bench-vehicles-nav");
  ns::installEngineServices(tw.world, options);
  tw.world.scenes().setPrepareHook([](const std::string&, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
    for (auto& r : roots)
      if (auto* p = r->getComponent<CharacterController>()) p->myLevel = kVehicleLevel, p->myGun = 1;
  });
  tw.world.scenes().loadBuildList();
  tw.world.scenes().loadNow("GameScene");
  ns::GameObject* wave = tw.world.find("Levels/Level7/Wave1");
  auto* loop = tw.world.find("Levels/Level7/RingRoad")->getComponent<CarWayPointsContainer>();
  const ns::GameObject* car = tw.world.resource("ArmedCar");
  const ns::GameObject* rider = tw.world.resource("ZombieRider");
  const ns::GameObject* zombie = tw.world.resource("Zombie");
  if (!wave || !loop || !car || !rider || !zombie) {
    state.SkipWithError("the shipped level 7 or its resources are missing");
    return;
  }
  // The vehicles start spread round the loop, two riders on each bed.
  for (int i = 0; i < vehicles; ++i) {
    const auto& start = loop->actors[static_cast<std::size_t>(i) * loop->actors.size() / vehicles];
    ns::GameObject& c = tw.world.instantiate(*car, start->transform().position(), ns::Quat(1, 0, 0, 0), wave);
    c.getComponent<CarBehaviour>()->waypointscontainer = loop;
    for (float x : {-0.5f, 0.5f}) tw.world.instantiate(*rider, &c).transform().setLocalPosition({x, 1, -1});
  }
  // A ring of zombies 10..28 m round the open ground in front of the player (clear of the fenced
  // depot), all heading for the player.
  const ns::Vec3 middle = tw.world.find("Levels/Level7/Start")->transform().position() + ns::Vec3(0, 0, 17);
  for (int i = 0; i < zombies; ++i) {
    const float a = static_cast<float>(i) * 2.39996f;  // golden angle: an even spread
    const float r = 10.0f + 18.0f * static_cast<float>(i % 97) / 97.0f;
    tw.world.instantiate(*zombie, middle + ns::Vec3(r * std::sin(a), 0, r * std::cos(a)), ns::Quat(1, 0, 0, 0), wave);
  }
  tw.frames(2);
  GameController::instance->isGameStarted = true;
  tw.seconds(6);  // past the zombies' 5 s wait and the vehicles' first checks: all of them on the move
  for (auto _ : state) tw.world.step(1.0f / 60.0f);
  state.counters["vehicles"] = static_cast<double>(tw.world.findObjectsOfType<CarBehaviour>().size());
  state.counters["zombies"] = static_cast<double>(tw.world.findObjectsOfType<ZombieBehaviour>().size());
  state.SetLabel("time = cost of one frame; goal: under 1 ms with 4 vehicles and 200 zombies");
}
// Every run measures the same 600 frames (10 s of the mission from 6 s after the start): the zombies
// close in on the player as it goes on and the frame costs more, so a run as long as a time budget
// would measure a longer stretch of a faster build. Five repetitions, each from a fresh scene.
BENCHMARK(BM_MissionFrameWithVehicles)
    ->Args({0, 200})
    ->Args({4, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
