// Building the navigation mesh: which geometry counts, bad input, the cache, and scene loads.
#include <gtest/gtest.h>

#include <fstream>

#include "NavFixture.h"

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

TEST(NavMesh, BadGeometryIsLoggedAndLeavesNoMesh) {
  struct Case {
    const char* what;
    ns::NavGeometry geometry;
    const char* logged;
  };
  const Case cases[] = {
      {"empty", {}, "no static geometry"},
      {"bad index", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}}, "out of range"},
      {"only walls", {{{0, 0, 0}, {0, 3, 0}, {0, 0, 3}}, {0, 1, 2}}, "navigation mesh not built"},
  };
  for (const Case& c : cases) {
    NavWorld w;
    w.floor();
    ASSERT_TRUE(w.build());
    LogCapture log;
    EXPECT_FALSE(w.nav.build(c.geometry, {})) << c.what;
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

  // A damaged entry is rebuilt, not trusted.
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::ofstream(e.path(), std::ios::trunc) << "junk";
  ASSERT_TRUE(w.nav.build(g, s, "Arena"));
  EXPECT_FALSE(w.nav.lastBuild().fromCache);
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

TEST(NavMesh, HugeLevelsGrowTheCellSizeToBoundTheBuild) {
  NavWorld w;
  addBox(w.tw.world, "Plain", {0, -0.5f, 0}, {600, 1, 600});
  ns::NavMeshBuildSettings s;
  s.maxGridCells = 250'000;
  LogCapture log;
  ASSERT_TRUE(w.nav.build(ns::NavigationSystem::collectStaticGeometry(w.tw.world), s));
  EXPECT_NEAR(w.nav.lastBuild().cellSize, 600.0f / 500.0f, 0.05f);
  EXPECT_EQ(log.count("level too large"), 1);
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

}  // namespace
