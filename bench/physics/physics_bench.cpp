// 100,000 closest-hit ray casts against 1,000 boxes, through the engine's physics world and through the
// physics library directly, on the same scene with the same broadphase; prints both and their ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/RawRayWorld.h"
#include "support/RayScene.h"

namespace {

using nsbench::Box;
using nsbench::kRayLength;
using nsbench::kRays;
using nsbench::Ray;
using nsbench::rayScene;

void BM_EngineRaycast(benchmark::State& state) {
  ns::World world;
  auto& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  for (const Box& b : rayScene().boxes) {
    // Built inactive and then switched on, so each box enters the broadphase once, as in the raw scene.
    ns::GameObject& o = world.createObject("Box");
    o.setActive(false);
    o.setStatic(true);
    o.transform().setPosition(b.position);
    o.transform().setEulerAngles({0, b.yaw, 0});
    o.addComponent<ns::BoxCollider>().size = b.size;
    o.setActive(true);
  }
  world.step(1.0f / 60);
  long hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rayScene().rays) {
      ns::RaycastHit hit;
      hits += physics.raycast(r.origin, r.direction, kRayLength, ns::kDefaultRaycastLayers, hit);
    }
  }
  state.counters["hits"] = static_cast<double>(hits / static_cast<long>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_RawLibraryRaycast(benchmark::State& state) {
  nsbench::RawRayWorld raw(rayScene());
  long hits = 0;
  for (auto _ : state)
    for (const Ray& r : rayScene().rays) hits += raw.cast(r);
  state.counters["hits"] = static_cast<double>(hits / static_cast<long>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kRays);
}

// Repeated and interleaved so a busy machine weighs on both alike; the medians are compared.
BENCHMARK(BM_EngineRaycast)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_RawLibraryRaycast)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

// Keeps each benchmark's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The median of the repetitions when there are some, else the single run.
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        median_[name] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Iteration)
        single_[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double engine = pick("BM_EngineRaycast"), raw = pick("BM_RawLibraryRaycast");
    if (engine <= 0 || raw <= 0) return;
    std::printf("100,000 ray casts, 1,000 boxes: engine %.2f ms, raw library %.2f ms, ratio %.3f (goal <= 1.1)\n",
                engine, raw, engine / raw);
  }

 private:
  double pick(const std::string& name) const {
    if (auto it = median_.find(name); it != median_.end()) return it->second;
    auto it = single_.find(name);
    return it == single_.end() ? 0 : it->second;
  }
  std::map<std::string, double> median_, single_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
