#pragma once
// A test world with the navigation service, a floor, and a log capture.
#include <memory>
#include <sstream>
#include <string>

#include "TestBox.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

namespace nstest {

/// Build settings of the fixture world: small tiles, so the 40 x 40 floor is a 4 x 4 grid of them
/// and every walk crosses tile seams.
inline ns::NavMeshBuildSettings smallTiles() {
  ns::NavMeshBuildSettings s;
  s.tileSize = 12;
  return s;
}

struct NavWorld {
  explicit NavWorld(std::filesystem::path assets = fixtures())
      : tw(std::move(assets)), nav(tw.world.addSystem(std::make_unique<ns::NavigationSystem>(smallTiles()))) {}

  /// A 40 x 40 floor whose top is at y = 0, centred on the origin.
  ns::GameObject& floor() { return addBox(tw.world, "Floor", {0, -0.5f, 0}, {40, 1, 40}); }
  /// A wall across the line x = 0 between z = -8 and z = 8: 12 wide along x, 1 deep, 2 high.
  ns::GameObject& wall() { return addBox(tw.world, "Wall", {0, 1, 0}, {12, 2, 1}); }

  ns::NavMeshAgent& agentAt(const ns::Vec3& p, const char* name = "Agent") {
    ns::GameObject& o = tw.world.createObject(name);
    o.transform().setPosition(p);
    return o.addComponent<ns::NavMeshAgent>();
  }
  bool build() { return nav.buildFromWorld(tw.world); }

  TestWorld tw;
  ns::NavigationSystem& nav;
};

}  // namespace nstest
