// Building the navigation mesh: which geometry counts, bad input, the cache, and scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "NavFixture.h"
#include "platform/nav/detail/NavCacheCheck.h"
#include "support/TempPath.h"

using nstest::addBox;
using nstest::LogCapture;
using nstest::NavWorld;

namespace {

const ns::Vec3 kSouth{0, 0, -8}, kNorth{0, 0, 8};

TEST(NavMesh, OnlyStaticActiveGeometryShapesTheMesh) {
  NavWorld w;
  w.floor();
  ns::GameObject& wall = w.wall();
  wall.setStatic(false);  // a moving box is no level geometry
  ns::GameObject& hiddenParent = w.tw.world.createObject("Hidden");
  ns::GameObject& platform = addBox(w.tw.world, "Platform", {15, 5.5f, 15}, {6, 1, 6});
  platform.setParent(&hiddenParent);
  hiddenParent.setActive(false);
  ASSERT_TRUE(w.build());
  ASSERT_GT(w.nav.lastBuild().tiles, 4) << "the fixture cuts the floor into tiles";

  const auto straight = w.nav.pathLength(kSouth, kNorth);
  ASSERT_TRUE(straight);
  EXPECT_NEAR(*straight, 16.0f, 0.3f);
  EXPECT_FALSE(w.nav.nearestPoint({15, 6, 15})) << "geometry under an inactive parent was used";

  wall.setStatic(true);
  hiddenParent.setActive(true);
  ASSERT_TRUE(w.build());
  const auto around = w.nav.pathLength(kSouth, kNorth);
  ASSERT_TRUE(around);
  EXPECT_GT(*around, 17.0f) << "the static wall must be walked around";
  const auto top = w.nav.nearestPoint({15, 6, 15});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->y, 6.0f, 0.3f);
  EXPECT_FALSE(w.nav.pathLength(kSouth, {15, 6, 15})) << "the platform is an island";
}

ns::NavGeometry square(float side) {
  const float h = side / 2;
  return {{{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 1, 2, 0, 2, 3}};
}

TEST(NavMesh, BadGeometryOrSettingsAreLoggedAndLeaveNoMesh) {
  struct Case {
    const char* what;
    ns::NavGeometry geometry;
    const char* logged;
    ns::NavMeshBuildSettings settings = {};
  };
  ns::NavMeshBuildSettings bounded;
  bounded.maxGridCells = 100'000;  // a 90 x 90 square at 0.3
  const Case cases[] = {
      {"empty", {}, "no static geometry"},
      {"bad index", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}}, "out of range"},
      {"infinite vertex", {{{0, 0, 0}, {1, 0, 0}, {0, 0, INFINITY}}, {0, 1, 2}}, "vertex 2 is not a finite point"},
      {"only walls", {{{0, 0, 0}, {0, 3, 0}, {0, 0, 3}}, {0, 1, 2}}, "navigation mesh not built"},
      {"beyond the bound", square(200), "beyond the build's bound of 100000 cells", bounded},
  };
  for (const Case& c : cases) {
    NavWorld w;
    w.floor();
    ASSERT_TRUE(w.build());
    LogCapture log;
    EXPECT_FALSE(w.nav.build(c.geometry, c.settings)) << c.what;
    EXPECT_FALSE(w.nav.hasMesh()) << c.what;
    EXPECT_EQ(log.count(c.logged), 1) << c.what << ": " << log.text();
    EXPECT_FALSE(w.nav.pathLength(kSouth, kNorth)) << c.what;
  }
}

TEST(NavMesh, BuildsAreCachedPerSceneByGeometryAndSettings) {
  const auto dir = std::filesystem::temp_directory_path() / ("ns_nav_cache_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  NavWorld w;
  w.floor();
  w.wall();
  ns::NavMeshBuildSettings s;
  s.cacheDir = dir;
  const ns::NavGeometry g = ns::NavigationSystem::collectStaticGeometry(w.tw.world);
  auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
  };

  ASSERT_TRUE(w.nav.build(g, s, "Arena"));
  EXPECT_FALSE(w.nav.lastBuild().fromCache);
  const int polys = w.nav.lastBuild().polygons;
  const float built = *w.nav.pathLength(kSouth, kNorth);
  ASSERT_TRUE(w.nav.build(g, s, "Arena"));
  EXPECT_TRUE(w.nav.lastBuild().fromCache);
  EXPECT_EQ(w.nav.lastBuild().polygons, polys);
  EXPECT_FLOAT_EQ(*w.nav.pathLength(kSouth, kNorth), built);

  // Other settings do not reuse the mesh, and replace the scene's entry.
  ns::NavMeshBuildSettings wider = s;
  wider.agentRadius = 1.0f;
  ASSERT_TRUE(w.nav.build(g, wider, "Arena"));
  EXPECT_FALSE(w.nav.lastBuild().fromCache);
  EXPECT_EQ(entries(), 1);
  ASSERT_TRUE(w.nav.build(g, s, "Other"));
  EXPECT_EQ(entries(), 2);
  std::filesystem::remove_all(dir);
}

std::vector<char> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeFile(const std::filesystem::path& p, const std::vector<char>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The first tile's data in a cache file: after the magic, the mesh header and the tile's entry.
constexpr std::size_t kFirstTile = 8 + 32 + 12;

// Adds `delta` to the 32-bit number at `at` and signs the file again, as if it had been written so.
void resign(std::vector<char>& b, std::size_t at, int delta) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, sizeof v);
  v += delta;
  std::memcpy(b.data() + at, &v, sizeof v);
  ns::navdetail::CacheChecksum sum;
  sum.update(b.data(), b.size() - 8);
  const std::uint64_t h = sum.finish();
  std::memcpy(b.data() + b.size() - 8, &h, sizeof h);
}

TEST(NavMesh, UnusableCacheEntriesAreLoggedAndRebuilt) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<char>&);
    const char* logged;
  };
  const Case cases[] = {
      {"junk",
       [](std::vector<char>& b) {
         b.assign({'j', 'u', 'n', 'k'});
       },
       "not a navigation mesh file"},
      {"older format", [](std::vector<char>& b) { b[7] = '1'; }, "written in format 001"},
      {"truncated", [](std::vector<char>& b) { b.resize(b.size() / 2); }, "ends inside"},
      {"flipped byte", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
      {"trailing bytes", [](std::vector<char>& b) { b.push_back(0); }, "bytes follow its end"},
      // Damage that carries a valid checksum (another program, or a checksum that happens to
      // match) is caught by the checks of every tile before the mesh library sees it.
      {"a tile's polygon count lies", [](std::vector<char>& b) { resign(b, kFirstTile + 24, 1); }, "tile 0 holds"},
      {"a tile claims another place", [](std::vector<char>& b) { resign(b, kFirstTile + 8, 1); },
       "tile 0 sits elsewhere"},
      {"a tile of another version", [](std::vector<char>& b) { resign(b, kFirstTile + 4, 1); },
       "tile 0 is not a mesh tile"},
      {"the polygon total lies", [](std::vector<char>& b) { resign(b, 36, 1); }, "it claims"},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("ns_nav_spoilt_" + std::to_string(::getpid()));
  NavWorld w;
  w.floor();
  w.wall();
  ns::NavMeshBuildSettings s;
  s.cacheDir = dir;
  s.tileSize = 12;  // several tiles, so damage can land inside any of them
  const ns::NavGeometry g = ns::NavigationSystem::collectStaticGeometry(w.tw.world);
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(w.nav.build(g, s, "Arena"));
    ASSERT_GT(w.nav.lastBuild().tiles, 1);
    const float built = *w.nav.pathLength(kSouth, kNorth);
    const auto file = std::filesystem::directory_iterator(dir)->path();
    std::vector<char> bytes = readFile(file);
    c.spoil(bytes);
    writeFile(file, bytes);

    LogCapture log;
    ASSERT_TRUE(w.nav.build(g, s, "Arena")) << c.what;
    EXPECT_FALSE(w.nav.lastBuild().fromCache) << c.what;
    EXPECT_EQ(log.count(c.logged), 1) << c.what << ": " << log.text();
    EXPECT_FLOAT_EQ(*w.nav.pathLength(kSouth, kNorth), built) << c.what;
    ASSERT_TRUE(w.nav.build(g, s, "Arena"));
    EXPECT_TRUE(w.nav.lastBuild().fromCache) << c.what << ": the rebuilt mesh was not cached again";
  }
  std::filesystem::remove_all(dir);
}

TEST(NavMesh, LargeLevelsAreBuiltInTilesAtTheSetCellSize) {
  NavWorld w;
  // A 300 x 40 strip: seven tiles in a row, 300 / 7 units long. The wall crosses the seam at
  // x = -150 + 3 * 300 / 7 = -21.4.
  addBox(w.tw.world, "Strip", {0, -0.5f, 0}, {300, 1, 40});
  addBox(w.tw.world, "Wall", {-21, 1, 0}, {20, 2, 1});
  ASSERT_TRUE(w.nav.build(ns::NavigationSystem::collectStaticGeometry(w.tw.world), {}));
  EXPECT_FLOAT_EQ(w.nav.lastBuild().cellSize, 0.3f);
  EXPECT_EQ(w.nav.lastBuild().tiles, 7);

  // Seams join: a walk along the strip crosses every one of them in a straight line.
  const auto along = w.nav.pathLength({-145, 0, 10}, {145, 0, 10});
  ASSERT_TRUE(along) << "the tiles are not linked";
  EXPECT_NEAR(*along, 290.0f, 0.5f);
  // Walls at a seam still block: the way across goes round an end of the wall.
  const auto across = w.nav.pathLength({-21, 0, -4}, {-21, 0, 4});
  ASSERT_TRUE(across);
  EXPECT_GT(*across, 20.0f) << "straight through the wall is 8";
}

TEST(NavMesh, LoadingASceneBuildsItsMeshAndPlacesItsAgents) {
  NavWorld w(nstest::fixtures() / "nav");
  ASSERT_TRUE(w.tw.world.scenes().loadNow("Arena"));
  ASSERT_TRUE(w.nav.hasMesh());
  EXPECT_GT(*w.nav.pathLength(kSouth, kNorth), 17.0f);
  ns::GameObject* zombie = w.tw.world.find("Zombie");
  ASSERT_TRUE(zombie);
  auto* agent = zombie->getComponent<ns::NavMeshAgent>();
  ASSERT_TRUE(agent);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FLOAT_EQ(agent->speed, 2.5f);
  EXPECT_TRUE(agent->setDestination({5, 0, 5}));
  w.tw.seconds(0.5f);
  EXPECT_GT(glm::length(agent->velocity()), 1.0f);
}

// An asynchronous load builds the mesh a few tiles a frame before the switch, with progress moving
// between the built objects (0.6) and the held switch (0.9); the switch puts that mesh in place.
TEST(NavMesh, AnAsynchronousLoadBuildsTheMeshOverFramesBeforeTheSwitch) {
  NavWorld w(nstest::fixtures() / "nav");
  w.tw.world.scenes().setBuildList({"Arena"});
  auto load = w.tw.world.scenes().loadAsync("Arena");
  load->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 60; ++i) {
    w.tw.frames(1);
    progress.push_back(load->progress());
  }
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0.6f && p < 0.9f; }), 3)
      << "the mesh is built over several frames";
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_FALSE(w.nav.hasMesh()) << "nothing is live before the switch";
  load->allowSceneActivation = true;
  w.tw.frames(1);
  ASSERT_TRUE(load->isDone());
  ASSERT_TRUE(w.nav.hasMesh());
  EXPECT_GT(*w.nav.pathLength(kSouth, kNorth), 17.0f) << "the same mesh a synchronous load builds";
  NavWorld sync(nstest::fixtures() / "nav");
  ASSERT_TRUE(sync.tw.world.scenes().loadNow("Arena"));
  EXPECT_EQ(w.nav.lastBuild().tiles, sync.nav.lastBuild().tiles);
  EXPECT_EQ(w.nav.lastBuild().polygons, sync.nav.lastBuild().polygons);
  ns::GameObject* zombie = w.tw.world.find("Zombie");
  ASSERT_TRUE(zombie);
  EXPECT_TRUE(zombie->getComponent<ns::NavMeshAgent>()->isOnNavMesh());
}

// Loads the arena asynchronously in a fresh world whose navigation caches in `cache` (with a timed
// slice budget when `budget` is set), checks the system with `check` and returns the frames it took.
template <class Check>
int framesToLoadArena(const std::filesystem::path& cache, std::optional<double> budget, Check check) {
  ns::NavMeshBuildSettings s = nstest::smallTiles();
  s.cacheDir = cache;
  nstest::TestWorld tw(nstest::fixtures() / "nav");
  auto& nav = tw.world.addSystem(std::make_unique<ns::NavigationSystem>(s));
  tw.world.scenes().setBuildList({"Arena"});
  if (budget) tw.world.scenes().setSliceBudget(*budget);
  auto load = tw.world.scenes().loadAsync("Arena");
  int frames = 0;
  while (!load->isDone() && frames < 2000) {
    tw.frames(1);
    ++frames;
  }
  check(nav);
  return frames;
}

// A seeded run repeats whatever the cache holds: a load with its mesh cached switches in the same
// frame as one that builds it.
TEST(NavMesh, AnAsynchronousLoadTakesAsManyFramesWithAColdCacheAsWithAWarmOne) {
  const std::filesystem::path cache = nstest::tempPath("nav-async-cache");
  std::filesystem::remove_all(cache);
  int frames[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    frames[run] = framesToLoadArena(cache, std::nullopt, [&](const ns::NavigationSystem& nav) {
      ASSERT_TRUE(nav.hasMesh());
      EXPECT_EQ(nav.lastBuild().fromCache, run == 1);
    });
  }
  EXPECT_EQ(frames[0], frames[1]);
  std::filesystem::remove_all(cache);
}

// A player's window loads in timed slices: with the smallest budget half a tile a frame, then the
// cache write in a frame of its own and the switch in the next; the mesh is the one a synchronous
// load builds, and once it is cached no frames go by for tiles.
TEST(NavMesh, TimedSlicesBuildTheSameMeshHalfATileAFrameAndWaitForNoCachedTiles) {
  const std::filesystem::path cache = nstest::tempPath("nav-timed-cache");
  std::filesystem::remove_all(cache);
  NavWorld sync(nstest::fixtures() / "nav");
  ASSERT_TRUE(sync.tw.world.scenes().loadNow("Arena"));
  const int tiles = sync.nav.lastBuild().tiles;
  ASSERT_GT(tiles, 3);
  int frames[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    frames[run] = framesToLoadArena(cache, 1e-9, [&](const ns::NavigationSystem& nav) {
      ASSERT_TRUE(nav.hasMesh());
      EXPECT_EQ(nav.lastBuild().fromCache, run == 1);
      EXPECT_EQ(nav.lastBuild().tiles, tiles);
      EXPECT_EQ(nav.lastBuild().polygons, sync.nav.lastBuild().polygons);
      EXPECT_GT(*nav.pathLength(kSouth, kNorth), 17.0f);
    });
  }
  // Cells with triangles but nothing walkable take a frame too: at least one a mesh tile.
  EXPECT_GE(frames[0] - frames[1], 2 * tiles) << "two frames a tile, with a cold cache only";
  std::filesystem::remove_all(cache);
}

}  // namespace
