// The navigation service against the raw crowd library: 500 agents over 1,000 frames on a
// 100 x 100 plain with 30 boxes, agents walking to seeded random points and on to the next on
// arrival. Also the mesh build against reading a cached mesh, which decides whether caching pays,
// and the game scene: its mesh build time, and the peak memory of loading it with a cold or warm
// cache (run that case alone, in a fresh process:
// `bench_nav --benchmark_filter=gameSceneLoad/0`, then `/1`).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/nav/detail/DetourSetup.h"
#include "platform/nav/detail/NavBuild.h"
#include "support/Arena.h"

namespace {

constexpr int kAgents = 500;
constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60.0f;

using nsbench::unit;

/// A square plain of side `size` with `boxes` seeded boxes 2-6 units wide and 2 high.
ns::NavGeometry level(float size, int boxes) { return nsbench::arenaGeometry(size, boxes); }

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
  auto mesh = ns::navdetail::makeNavMesh(*blob);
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
    std::string problem;
    auto blob =
        ns::navdetail::readCached(ns::navdetail::cacheFile(dir, "Bench", ns::navdetail::buildKey(g, {})), problem);
    auto mesh = ns::navdetail::makeNavMesh(*blob);
    benchmark::DoNotOptimize(mesh);
  }
  std::filesystem::remove_all(dir);
  state.SetLabel("cache hit");
}

// ---------------------------------------------------------------------------------- game scene

/// A status line of /proc/self/status in megabytes ("VmHWM", "VmRSS").
double statusMb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

/// Starts a new peak: the kernel's high-water mark drops to the current resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::filesystem::path sceneCacheDir() {
  return std::filesystem::temp_directory_path() / ("ns_nav_scene_" + std::to_string(::getpid()));
}

/// The game scene loaded headless with every engine service, its mesh cached in `cacheDir`.
std::unique_ptr<ns::World> loadGameScene(const std::filesystem::path& cacheDir) {
  auto world = std::make_unique<ns::World>(ns::WorldConfig{NS_ASSETS_DIR, 1});
  ns::EngineOptions options;
  options.navCacheDir = cacheDir;
  ns::installEngineServices(*world, options);
  world->scenes().loadBuildList();
  world->scenes().loadNow("GameScene");
  return world;
}

const ns::NavGeometry& gameSceneGeometry() {
  static const ns::NavGeometry g = [] {
    auto world = loadGameScene({});
    return ns::NavigationSystem::collectStaticGeometry(*world);
  }();
  return g;
}

/// Peak memory of loading the game scene; arg 0: empty mesh cache (the mesh is built), 1: warm cache.
void gameSceneLoad(benchmark::State& state) {
  const auto dir = sceneCacheDir();
  std::filesystem::remove_all(dir);
  if (state.range(0) == 1) {
    // A child process fills the cache, so none of its memory is counted here.
    const pid_t child = ::fork();
    if (child == 0) {
      loadGameScene(dir);
      ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
  }
  double before = 0, peak = 0, buildMs = 0;
  bool fromCache = false;
  for (auto _ : state) {
    before = statusMb("VmRSS");
    resetPeak();
    auto world = loadGameScene(dir);
    peak = statusMb("VmHWM");
    const auto& r = world->system<ns::NavigationSystem>()->lastBuild();
    buildMs = r.milliseconds;
    fromCache = r.fromCache;
  }
  std::filesystem::remove_all(dir);
  state.counters["rss_before_MB"] = before;
  state.counters["peak_MB"] = peak;
  state.counters["load_MB"] = peak - before;
  state.counters["nav_ms"] = buildMs;
  state.SetLabel(fromCache ? "warm cache" : "cold cache");
}

void gameSceneBuild(benchmark::State& state) {
  const ns::NavGeometry& g = gameSceneGeometry();
  std::string error;
  int polygons = 0, tiles = 0;
  for (auto _ : state) {
    auto blob = ns::navdetail::buildNavMeshData(g, {}, error);
    if (!blob) {
      state.SkipWithError(error.c_str());
      return;
    }
    polygons = blob->polygons;
    tiles = int(blob->tiles.size());
  }
  ns::Vec3 lo = g.vertices.front(), hi = lo;
  for (const ns::Vec3& v : g.vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
  state.counters["triangles"] = double(g.triangleCount());
  state.counters["polygons"] = polygons;
  state.counters["tiles"] = tiles;
  state.counters["width"] = hi.x - lo.x;
  state.counters["depth"] = hi.z - lo.z;
}

}  // namespace

BENCHMARK(gameSceneLoad)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gameSceneBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(rawCrowd)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(service)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(buildMesh)->Args({100, 30})->Args({300, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(readCachedMesh)->Args({100, 30})->Args({300, 200})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
