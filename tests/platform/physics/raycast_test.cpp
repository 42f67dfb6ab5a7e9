// Ray casts: what they hit, what they report, and what they pass through.
#include "PhysicsFixture.h"

#include "platform/core/World.h"

using namespace ns;
using nstest::PhysicsTest;

namespace {

TEST_F(PhysicsTest, RayReportsPointNormalDistanceAndCollider) {
  GameObject& wall = box("Wall", {0, 0, 0}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(ray({0, 0.5f, -10}, {0, 0, 3}, hit));  // direction need not be unit length
  EXPECT_NEAR(hit.distance, 9, 1e-3);
  EXPECT_NEAR(hit.point.z, -1, 1e-3);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4);
  EXPECT_EQ(hit.collider, wall.getComponent<BoxCollider>());
  EXPECT_EQ(hit.colliderObject, &wall);
  EXPECT_EQ(hit.object, &wall);
  EXPECT_EQ(hit.rigidbody, nullptr);

  EXPECT_FALSE(ray({0, 0.5f, -10}, {0, 0, -1}, hit));                                          // pointing away
  EXPECT_FALSE(physics.raycast({0, 0.5f, -10}, {0, 0, 1}, 8.9f, kDefaultRaycastLayers, hit));  // too short
  EXPECT_FALSE(ray({0, 0.5f, -10}, {0, 0, 0}, hit));                                           // no direction
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}, hit));                                                // starts inside the box
}

TEST_F(PhysicsTest, RayOnChildColliderReportsTheRigidBodysObject) {
  GameObject& zombie = world().createObject("Zombie");
  zombie.setTag("Enemy");
  auto& rb = zombie.addComponent<Rigidbody>();
  rb.isKinematic = true;
  GameObject& body = box("Body", {0, 1, 0}, {1, 1, 1}, &zombie);
  body.setTag("Body");
  GameObject& head = box("Head", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, &zombie);
  head.setTag("Head");

  struct Case {
    float y;
    GameObject* collider;
  };
  for (const Case& c : {Case{1, &body}, Case{2, &head}}) {
    RaycastHit hit;
    ASSERT_TRUE(ray({0, c.y, -5}, {0, 0, 1}, hit)) << c.collider->name();
    EXPECT_EQ(hit.colliderObject, c.collider);
    EXPECT_EQ(hit.collider, c.collider->getComponent<BoxCollider>());
    EXPECT_EQ(hit.object, &zombie) << "the body's object, not the part's";
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_EQ(hit.object->tag(), "Enemy");
  }
  // The body moves as one: its parts go with it.
  zombie.transform().setPosition({10, 0, 0});
  tw.frames(1);
  RaycastHit hit;
  EXPECT_FALSE(ray({0, 2, -5}, {0, 0, 1}, hit));
  ASSERT_TRUE(ray({10, 2, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.colliderObject, &head);
}

TEST_F(PhysicsTest, RayPassesTriggersAndIgnoreRaycastLayerUnlessMasked) {
  GameObject& far = box("Far", {0, 0, 10}, {4, 4, 1});
  trigger("Zone", {0, 0, 5}, {4, 4, 1});
  GameObject& hidden = box("Hidden", {0, 0, 7}, {4, 4, 1});
  hidden.setLayer(kLayerIgnoreRaycast);
  GameObject& enemy = box("Enemy", {0, 0, 3}, {1, 1, 1});
  enemy.setLayer(10);

  struct Case {
    const char* what;
    unsigned mask;
    GameObject* expected;
  };
  const Case cases[] = {
      {"default mask hits the first solid collider", kDefaultRaycastLayers, &enemy},
      {"a mask without the enemy layer", kDefaultRaycastLayers & ~layerBit(10), &far},
      {"Ignore Raycast asked for explicitly", layerBit(kLayerIgnoreRaycast), &hidden},
      {"only the enemy layer", layerBit(10), &enemy},
      {"no layer at all", 0, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = ray({0, 0, -5}, {0, 0, 1}, hit, c.mask);
    EXPECT_EQ(got ? hit.object : nullptr, c.expected) << c.what;
  }
  // All hits along the ray: nearest first, the trigger never among them.
  const auto all = physics.raycastAll({0, 0, -5}, {0, 0, 1}, 100, ~0u);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object, &enemy);
  EXPECT_EQ(all[1].object, &hidden);
  EXPECT_EQ(all[2].object, &far);
}

TEST_F(PhysicsTest, RayAlongARowHitsTheNearestWhateverOrderTheyWereMadeIn) {
  for (float z : {30.0f, 12.0f, 40.0f, 9.0f, 20.0f}) box("Row", {0, 0, z}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3);
  ASSERT_TRUE(ray({0, 0, 50}, {0, 0, -1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  EXPECT_EQ(physics.raycastAll({0, 0, 0}, {0, 0, 1}).size(), 5u) << "every hit still counts for all hits";
}

TEST_F(PhysicsTest, CollidersFollowTheirTransforms) {
  GameObject& target = box("Target", {0, 0, 5}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

  target.transform().setPosition({0, 0, 8});
  tw.frames(1);
  ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3);
  for (float z : {8.1f, 8.0f, 8.25f}) {  // moves that stay inside the shape's grown broadphase box
    target.transform().setPosition({0, 0, z});
    tw.frames(1);
    ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, z - 0.5f, 1e-3);
    EXPECT_FALSE(ray({-5, 0, z - 0.55f}, {1, 0, 0}, hit)) << "just before its near face at " << z;
    EXPECT_TRUE(ray({-5, 0, z - 0.45f}, {1, 0, 0}, hit)) << "just behind its near face at " << z;
  }
  // A layer rule change remakes every broadphase entry at its shape's exact box; a move past that box
  // (still inside the grown one it had before) is seen.
  physics.ignoreLayerCollision(11, 12);
  target.transform().setPosition({0, 0, 8.3f});  // its far face from 8.75 to 8.8
  tw.frames(1);
  EXPECT_TRUE(ray({-5, 0, 8.78f}, {1, 0, 0}, hit)) << "through the part beyond the remade box";

  // Scale (also a parent's) and the centre offset reach the shape.
  GameObject& holder = world().createObject("Holder");
  target.setParent(&holder, false);
  target.transform().setLocalPosition({0, 0, 2});
  holder.transform().setLocalScale({1, 1, 4});
  target.getComponent<BoxCollider>()->center = {0, 0, -0.25f};
  tw.frames(1);
  ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));
  // Box of depth 4 centred at z 8 - 0.25 * 4 = 7: its near face at 5.
  EXPECT_NEAR(hit.distance, 5, 1e-3);

  // A rotation turns the face: a box rotated 45 degrees about Y is hit on its edge first.
  GameObject& diamond = box("Diamond", {20, 0, 5}, {1, 1, 1});
  diamond.transform().setEulerAngles({0, 45, 0});
  tw.frames(1);
  ASSERT_TRUE(ray({20, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(0.5f), 1e-3);
}

TEST_F(PhysicsTest, DisabledAndDestroyedCollidersAreGone) {
  GameObject& target = box("Target", {0, 0, 5}, {1, 1, 1});
  auto* col = target.getComponent<BoxCollider>();
  const PhysicsHandle handle = col->handle();
  RaycastHit hit;
  ASSERT_TRUE(physics.alive(handle));
  ASSERT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));

  col->setEnabled(false);
  EXPECT_FALSE(physics.alive(handle));
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}, hit));
  col->setEnabled(true);
  EXPECT_TRUE(ray({0, 0, 0}, {0, 0, 1}, hit));
  const PhysicsHandle second = col->handle();
  EXPECT_FALSE(physics.alive(handle)) << "a freed handle stays stale when its slot is reused";

  target.setActive(false);
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}, hit));
  target.setActive(true);
  world().destroy(target);
  tw.frames(1);
  EXPECT_FALSE(physics.alive(second));
  EXPECT_FALSE(ray({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(physics.colliderCount(), 0u);
}

TEST_F(PhysicsTest, MeshCollidersFromVerticesAndBuiltInShapes) {
  GameObject& ramp = world().createObject("Ramp");
  auto& mesh = ramp.addComponent<MeshCollider>();
  mesh.vertices = {{-1, 0, 0}, {1, 0, 0}, {1, 1, 1}, {-1, 1, 1}};
  mesh.indices = {0, 2, 1, 0, 3, 2};  // set after registration: picked up by the next sync
  RaycastHit hit;
  ASSERT_TRUE(ray({0, 5, 0.5f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
  EXPECT_NEAR(std::abs(hit.normal.y), std::sqrt(0.5f), 1e-3);

  GameObject& ground = world().createObject("Ground");
  ground.transform().setPosition({50, 0, 0});
  ground.transform().setLocalScale({2, 1, 2});
  auto& plane = ground.addComponent<MeshCollider>();
  plane.shape = MeshColliderShape::Plane;
  plane.size = {10, 0, 10};
  tw.frames(1);
  EXPECT_TRUE(ray({59, 1, 0}, {0, -1, 0}, hit)) << "a 10 m plane scaled 2x reaches x 60";
  EXPECT_FALSE(ray({61, 1, 0}, {0, -1, 0}, hit));
  plane.shape = MeshColliderShape::Box;  // a procedural box of the same size: 10 m wide, flat
  plane.size = {10, 2, 10};
  tw.frames(1);
  ASSERT_TRUE(ray({59, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1, 1e-3);

  // Bad indices are skipped with a logged error; the good triangles still work.
  GameObject& broken = world().createObject("Broken");
  broken.transform().setPosition({0, 0, 30});
  auto& bad = broken.addComponent<MeshCollider>();
  bad.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
  bad.indices = {0, 2, 1, 0, 7, 1};
  EXPECT_TRUE(ray({0, 1, 30}, {0, -1, 0}, hit));
}

}  // namespace
