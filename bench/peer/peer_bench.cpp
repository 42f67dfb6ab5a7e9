// Our side of the side-by-side workloads whose peer-engine side lives in shared/peer (GDScript
// projects): the same scene, counts and rules, timed the same way (frames 61..660 of a 60 fps run),
// printing one RESULT line per workload and a check line to set beside the peer's. The arena and the
// spawn points are read from the peer folder's own files; the ray scene is bench/support/RayScene.h,
// which the peer's dump tool writes out.
//   a        100,000 closest-hit rays of 60 m against 1,000 static boxes, through our physics world and
//            through the physics library directly (median of 5 passes each, alternating)
//   chase    N agents from the spawn ring chase a target circling the centre (5 m, 1 m/s), each asking
//            for a new path every 30 frames (staggered by index) and stopping with 3 m of path left
//   capsules N character movers (radius 0.5 m, 2 m tall) walk at 3.5 m/s towards the centre until
//            within 3 m, falling at 0.981 m/s, each casting one ray a frame from its eye to (0, 1.7, 0)
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/Arena.h"
#include "support/RawRayWorld.h"
#include "support/RayScene.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmup = 60;  // frames before the timed ones
constexpr int kTimed = 600;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

/// The peer projects' data folder (shared/peer): its arena and spawn files are what both sides load.
std::filesystem::path gPeerDir;

/// Lines of `file` in the peer folder, split at spaces; empty (logged) when the file cannot be read.
std::vector<std::vector<float>> readRows(const std::string& file, std::size_t skip) {
  std::vector<std::vector<float>> rows;
  std::ifstream in(gPeerDir / file);
  if (!in) std::fprintf(stderr, "cannot read %s (set --peer to shared/peer)\n", (gPeerDir / file).c_str());
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<float> row;
    std::string w;
    for (std::size_t i = 0; words >> w; ++i)
      if (i >= skip) row.push_back(std::stof(w));
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

/// The arena (floor first): "B x y z sx sy sz" lines.
std::vector<nsbench::ArenaBox> arena() {
  std::vector<nsbench::ArenaBox> boxes;
  for (const auto& r : readRows("c_nav/arena.txt", 1))
    if (r.size() >= 6) boxes.push_back({{r[0], r[1], r[2]}, {r[3], r[4], r[5]}});
  return boxes;
}

/// The spawn points on the mesh (the missions benchmark's ring): "x y z" lines.
std::vector<ns::Vec3> spawns() {
  std::vector<ns::Vec3> points;
  for (const auto& r : readRows("c_nav/spawn.txt", 0))
    if (r.size() >= 3) points.emplace_back(r[0], r[1], r[2]);
  return points;
}

ns::NavGeometry geometryOf(const std::vector<nsbench::ArenaBox>& boxes) {
  ns::NavGeometry g;
  for (const nsbench::ArenaBox& b : boxes) nsbench::addBox(g, b.centre, b.size);
  return g;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

/// Steps `world` through the warm-up and the timed frames; `each(frame)` runs before every frame.
template <class F>
double meanFrameMs(ns::World& world, F&& each) {
  for (int f = 1; f <= kWarmup; ++f) {
    each(f);
    world.step(kDt);
  }
  const auto t0 = Clock::now();
  for (int f = kWarmup + 1; f <= kWarmup + kTimed; ++f) {
    each(f);
    world.step(kDt);
  }
  return msSince(t0) / kTimed;
}

// ------------------------------------------------------------------------------------------ rays

void rays() {
  const nsbench::RayScene& scene = nsbench::rayScene();
  ns::World world;
  auto& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  for (const nsbench::Box& b : scene.boxes) {
    ns::GameObject& o = world.createObject("Box");
    o.setActive(false);  // each box enters the broadphase once, as in the raw scene
    o.setStatic(true);
    o.transform().setPosition(b.position);
    o.transform().setEulerAngles({0, b.yaw, 0});
    o.addComponent<ns::BoxCollider>().size = b.size;
    o.setActive(true);
  }
  world.step(kDt);

  nsbench::RawRayWorld raw(scene);

  long ourHits = 0, rawHits = 0;
  auto ourPass = [&] {
    ourHits = 0;
    for (const nsbench::Ray& r : scene.rays) {
      ns::RaycastHit hit;
      ourHits += physics.raycast(r.origin, r.direction, nsbench::kRayLength, ns::kDefaultRaycastLayers, hit);
    }
  };
  auto rawPass = [&] {
    rawHits = 0;
    for (const nsbench::Ray& r : scene.rays) rawHits += raw.cast(r);
  };
  ourPass();
  rawPass();
  std::vector<double> ours, library;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    ourPass();
    ours.push_back(msSince(t0));
    t0 = Clock::now();
    rawPass();
    library.push_back(msSince(t0));
  }
  const double a = median(ours), b = median(library);
  std::printf("RESULT A nightscope rays=%d boxes=%d median_pass_ms=%.2f raw_library_median_pass_ms=%.2f ratio=%.3f\n",
              nsbench::kRays, nsbench::kBoxes, a, b, a / b);
  std::printf("check: hits %ld (raw library %ld)\n", ourHits, rawHits);
}

// ------------------------------------------------------------------------------------------ chase

/// Where the chased target is at frame `f`: 5 m from the centre, going round at 1 m/s.
ns::Vec3 targetAt(int f) {
  const float t = static_cast<float>(f) / 60.0f;
  return {5.0f * std::cos(t / 5.0f), 0, 5.0f * std::sin(t / 5.0f)};
}

void chase(int agents) {
  ns::World world;
  auto& nav = world.addSystem(std::make_unique<ns::NavigationSystem>());
  ns::CrowdSettings crowd = nav.crowdSettings();
  crowd.maxAgents = std::max(crowd.maxAgents, agents);
  nav.setCrowdSettings(crowd);
  const std::vector<ns::Vec3> starts = spawns();
  if (static_cast<int>(starts.size()) < agents || !nav.build(geometryOf(arena()), {})) {
    std::printf("chase: no mesh, or fewer than %d spawn points\n", agents);
    return;
  }
  std::vector<ns::NavMeshAgent*> all;
  auto each = [&](int f) {
    if (f == 1) {
      for (int i = 0; i < agents; ++i) {
        ns::GameObject& o = world.createObject("Agent");
        o.transform().setPosition(starts[i]);
        auto& a = o.addComponent<ns::NavMeshAgent>();
        a.speed = 3.5f;
        a.radius = 0.5f;
        a.height = 2;
        a.stoppingDistance = 3;  // stands while 3 m or less of path is left
        a.setDestination(targetAt(f));
        all.push_back(&a);
      }
      return;
    }
    for (int i = 0; i < agents; ++i)
      if ((f + i % 30) % 30 == 0) all[i]->setDestination(targetAt(f));
  };
  const double ms = meanFrameMs(world, each);
  const ns::Vec3 target = targetAt(kWarmup + kTimed);
  double sum = 0;
  int near = 0;
  for (const ns::NavMeshAgent* a : all) {
    const float d = glm::distance(a->transform().position(), target);
    sum += d;
    near += d < 4.0f;
  }
  std::printf("RESULT C-chase nightscope n=%d frames=%d mean_frame_ms=%.4f\n", agents, kTimed, ms);
  std::printf("check: mean distance to target %.2f m, %d of %d within 4 m\n", sum / agents, near, agents);
}

// ------------------------------------------------------------------------------------------ capsules

/// One walker of the capsule workload.
class Walker : public ns::Component {
 public:
  ns::CharacterMover* mover = nullptr;
  ns::PhysicsWorld* physics = nullptr;
  long* hits = nullptr;
  void onUpdate() override {
    const ns::Vec3 p = transform().position();
    const ns::Vec3 to(-p.x, 0, -p.z);
    const float d = glm::length(to);
    ns::Vec3 v(0, -0.981f, 0);
    if (d > 3) v += to / d * 3.5f;
    mover->move(v * world().time().deltaTime);
    const ns::Vec3 eye = transform().position() + ns::Vec3(0, 0.7f, 0);
    const ns::Vec3 ray = ns::Vec3(0, 1.7f, 0) - eye;
    ns::RaycastHit hit;
    if (physics->raycast(eye, ray, glm::length(ray), ns::kDefaultRaycastLayers, hit)) ++*hits;
  }
};

void capsules(int walkers) {
  ns::World world;
  auto& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  const std::vector<ns::Vec3> starts = spawns();
  const std::vector<nsbench::ArenaBox> boxes = arena();
  if (static_cast<int>(starts.size()) < walkers || boxes.empty()) {
    std::printf("capsules: no arena, or fewer than %d spawn points\n", walkers);
    return;
  }
  for (const nsbench::ArenaBox& b : boxes) {
    ns::GameObject& o = world.createObject("Box");
    o.setStatic(true);
    o.transform().setPosition(b.centre);
    o.addComponent<ns::BoxCollider>().size = b.size;
  }
  long hits = 0;
  std::vector<ns::GameObject*> all;
  for (int i = 0; i < walkers; ++i) {
    ns::GameObject& o = world.createObject("Walker");
    o.transform().setPosition(starts[i] + ns::Vec3(0, 1.01f, 0));  // the capsule's centre, just clear of the floor
    auto& mover = o.addComponent<ns::CharacterMover>();
    mover.radius = 0.5f;
    mover.height = 2;
    auto& w = o.addComponent<Walker>();
    w.mover = &mover;
    w.physics = &physics;
    w.hits = &hits;
    all.push_back(&o);
  }
  const double ms = meanFrameMs(world, [&](int f) {
    if (f == kWarmup + 1) hits = 0;
  });
  double sum = 0;
  for (const ns::GameObject* o : all) {
    const ns::Vec3 p = o->transform().position();
    sum += glm::length(ns::Vec2(p.x, p.z));
  }
  std::printf("RESULT D-capsules nightscope n=%d frames=%d mean_frame_ms=%.4f\n", walkers, kTimed, ms);
  std::printf("check: mean distance to centre %.2f m, ray hits in timed frames %ld\n", sum / walkers, hits);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Our side of the side-by-side benchmarks (see shared/peer's README for the peer's side)"};
  std::string mode = "all";
  int agents = 1000, walkers = 500;
  gPeerDir = NS_PEER_DIR;
  app.add_option("--peer", gPeerDir, "The peer projects' folder, whose arena and spawn files both sides load");
  app.add_option("--mode", mode, "a, chase, capsules or all")->check(CLI::IsMember({"a", "chase", "capsules", "all"}));
  app.add_option("--agents", agents, "Agents of the chase")->check(CLI::Range(1, 100000));
  app.add_option("--walkers", walkers, "Capsules of the capsule workload")->check(CLI::Range(1, 100000));
  CLI11_PARSE(app, argc, argv);
  if (mode == "a" || mode == "all") rays();
  if (mode == "chase" || mode == "all") chase(agents);
  if (mode == "capsules" || mode == "all") capsules(walkers);
  return 0;
}
