// Level geometry is posed once and then passed by on every sync; an object that stops being level
// geometry is followed again.
#include "platform/physics/PhysicsFixture.h"

using namespace ns;
using nstest::PhysicsTest;

namespace {

bool hitsAtZ(PhysicsWorld& physics, float z) {
  RaycastHit hit;
  return physics.raycast({0, 0.5f, z - 10}, {0, 0, 1}, 20, kDefaultRaycastLayers, hit) &&
         std::abs(hit.point.z - (z - 1)) < 1e-3f;
}

TEST_F(PhysicsTest, SettledLevelGeometryStaysPutUntilItIsNoLongerStatic) {
  GameObject& wall = box("Wall", {0, 0, 0}, {2, 2, 2});
  wall.setStatic(true);
  tw.frames(2);
  ASSERT_TRUE(hitsAtZ(physics, 0));

  wall.transform().setPosition({0, 0, 5});  // level geometry does not move: the collider stays
  tw.frames(2);
  EXPECT_TRUE(hitsAtZ(physics, 0));

  wall.setStatic(false);  // now a moving object: the next sync follows its transform
  tw.frames(1);
  EXPECT_TRUE(hitsAtZ(physics, 5));
  wall.transform().setPosition({0, 0, 8});
  tw.frames(1);
  EXPECT_TRUE(hitsAtZ(physics, 8));

  physics.syncTransforms();  // an explicit sync still poses static objects
  wall.setStatic(true);
  wall.transform().setPosition({0, 0, 3});
  physics.syncTransforms();
  EXPECT_TRUE(hitsAtZ(physics, 3));
}

}  // namespace
