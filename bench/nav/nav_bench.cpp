// The navigation service against the raw crowd library: 500 agents over 1,000 frames on a
// 100 x 100 plain with 30 boxes, agents walking to seeded random points and on to the next on
// arrival. Also the mesh build against reading a cached mesh, which decides whether caching pays.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/nav/detail/DetourSetup.h"
#include "platform/nav/detail/NavBuild.h"

namespace {

constexpr int kAgents = 500;
constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60.0f;

std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float unit(std::uint32_t seed) { return float(mix(seed) & 0xffffff) / float(0xffffff); }

void addBox(ns::NavGeometry& g, const ns::Vec3& c, const ns::Vec3& size) {
  const auto base = std::uint32_t(g.vertices.size());
  const ns::Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i)
    g.vertices.push_back(c + ns::Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  static const std::uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces)
    for (std::uint32_t v : f) g.indices.push_back(base + v);
}

/// A square plain of side `size` with `boxes` seeded boxes 2-6 units wide and 2 high.
ns::NavGeometry level(float size, int boxes) {
  ns::NavGeometry g;
  addBox(g, {0, -0.5f, 0}, {size, 1, size});
  for (int i = 0; i < boxes; ++i) {
    const float x = (unit(i * 4 + 1) - 0.5f) * size * 0.9f, z = (unit(i * 4 + 2) - 0.5f) * size * 0.9f;
    addBox(g, {x, 1, z}, {2 + 4 * unit(i * 4 + 3), 2, 2 + 4 * unit(i * 4 + 4)});
  }
  return g;
}

const ns::NavGeometry& arena() {
  static const ns::NavGeometry g = level(100, 30);
  return g;
}

constexpr int kPointsPerAgent = 64;

/// Agent i's k-th point of the arena, the same sequence for every contender. Points on box tops
/// (islands) are skipped, so every trip has a path.
ns::Vec3 point(int agent, int k) {
  static const std::vector<ns::Vec3> table = [] {
    ns::NavigationSystem probe;
    probe.build(arena(), {});
    const ns::Vec3 corner{-49, 0, -49};
    std::vector<ns::Vec3> t;
    for (std::uint32_t s = 1; t.size() < std::size_t(kAgents) * kPointsPerAgent; s += 2) {
      const ns::Vec3 p{(unit(s) - 0.5f) * 96, 0, (unit(s + 1) - 0.5f) * 96};
      if (probe.pathLength(corner, p)) t.push_back(p);
    }
    return t;
  }();
  return table[std::size_t(agent) * kPointsPerAgent + std::size_t(k % kPointsPerAgent)];
}

const ns::CrowdSettings& settingsFor(int which) {
  static const ns::CrowdSettings game = ns::CrowdSettings::game(), stock = ns::CrowdSettings::stock();
  return which == 0 ? game : stock;
}
const char* nameOf(int which) { return which == 0 ? "game settings" : "stock settings"; }

// ---------------------------------------------------------------------------------- raw crowd

void rawCrowd(benchmark::State& state) {
  const ns::CrowdSettings& s = settingsFor(int(state.range(0)));
  std::string error;
  auto blob = ns::navdetail::buildNavMeshData(arena(), {}, error);
  auto mesh = ns::navdetail::makeNavMesh(blob->data);
  auto query = ns::navdetail::makeQuery(*mesh);
  auto crowd = ns::navdetail::makeCrowd(*mesh, s);
  const dtQueryFilter filter;
  const dtCrowdAgentParams params = ns::navdetail::agentParams(s, 0.5f, 2.0f, 3.5f, 8.0f);
  std::vector<int> next(kAgents, 1);
  std::vector<ns::Vec3> goal(kAgents);
  auto target = [&](int i) {
    dtPolyRef ref = 0;
    const ns::Vec3 p = point(i, next[i]++);
    query->findNearestPoly(&p.x, &s.searchExtents.x, &filter, &ref, &goal[i].x);
    crowd->requestMoveTarget(i, ref, &goal[i].x);
  };
  for (int i = 0; i < kAgents; ++i) {
    ns::Vec3 at;
    dtPolyRef ref = 0;
    const ns::Vec3 p = point(i, 0);
    query->findNearestPoly(&p.x, &s.searchExtents.x, &filter, &ref, &at.x);
    crowd->addAgent(&at.x, &params);
    target(i);
  }
  for (auto _ : state) {
    crowd->update(kDt, nullptr);
    for (int i = 0; i < kAgents; ++i) {
      const float* p = crowd->getAgent(i)->npos;
      if (glm::length(ns::Vec2(p[0] - goal[i].x, p[2] - goal[i].z)) < 1.0f) target(i);
    }
  }
  state.SetLabel(std::string("raw crowd, ") + nameOf(int(state.range(0))));
}

// ---------------------------------------------------------------------------------- our service

void service(benchmark::State& state) {
  const ns::CrowdSettings& s = settingsFor(int(state.range(0)));
  ns::World world;
  auto& nav = world.addSystem(std::make_unique<ns::NavigationSystem>(ns::NavMeshBuildSettings{}, s));
  if (!nav.build(arena(), {})) {
    state.SkipWithError("mesh build failed");
    return;
  }
  std::vector<ns::NavMeshAgent*> agents;
  std::vector<int> next(kAgents, 1);
  for (int i = 0; i < kAgents; ++i) {
    ns::GameObject& o = world.createObject("Agent");
    o.transform().setPosition(point(i, 0));
    agents.push_back(&o.addComponent<ns::NavMeshAgent>());
    agents.back()->setDestination(point(i, next[i]++));
  }
  for (auto _ : state) {
    nav.animate(world, kDt);
    for (int i = 0; i < kAgents; ++i)
      if (agents[i]->remainingDistance() < 1.0f) agents[i]->setDestination(point(i, next[i]++));
  }
  state.SetLabel(std::string("our service, ") + nameOf(int(state.range(0))));
}

// ---------------------------------------------------------------------------------- mesh build

void buildMesh(benchmark::State& state) {
  const ns::NavGeometry g = level(float(state.range(0)), int(state.range(1)));
  std::string error;
  for (auto _ : state) {
    auto blob = ns::navdetail::buildNavMeshData(g, {}, error);
    benchmark::DoNotOptimize(blob);
  }
  state.SetLabel("build");
}

void readCachedMesh(benchmark::State& state) {
  const ns::NavGeometry g = level(float(state.range(0)), int(state.range(1)));
  std::string error;
  const auto dir = std::filesystem::temp_directory_path() / ("ns_nav_bench_" + std::to_string(::getpid()));
  const auto file = ns::navdetail::cacheFile(dir, "Bench", ns::navdetail::buildKey(g, {}));
  ns::navdetail::writeCached(file, *ns::navdetail::buildNavMeshData(g, {}, error));
  for (auto _ : state) {
    // What a cache hit costs: hashing the triangles, reading the file, setting up the mesh.
    auto blob = ns::navdetail::readCached(ns::navdetail::cacheFile(dir, "Bench", ns::navdetail::buildKey(g, {})));
    auto mesh = ns::navdetail::makeNavMesh(blob->data);
    benchmark::DoNotOptimize(mesh);
  }
  std::filesystem::remove_all(dir);
  state.SetLabel("cache hit");
}

}  // namespace

BENCHMARK(rawCrowd)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(service)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(buildMesh)->Args({100, 30})->Args({300, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(readCachedMesh)->Args({100, 30})->Args({300, 200})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
