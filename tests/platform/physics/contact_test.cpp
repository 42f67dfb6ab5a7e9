// Trigger entries and collision starts: once per entry, to both objects, about the other one.
#include <glm/gtc/constants.hpp>

#include "PhysicsFixture.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"

using namespace ns;
using nstest::ContactLog;
using nstest::PhysicsTest;

namespace {

TEST_F(PhysicsTest, TriggerReportsOncePerEntryToBothObjects) {
  GameObject& zone = trigger("Zone", {0, 0, 0}, {2, 2, 2});
  zone.setTag("Fail");
  auto& zoneLog = zone.addComponent<ContactLog>();
  GameObject& ball = world().createObject("Ball");
  ball.setTag("Zombie");
  ball.transform().setPosition({-5, 0, 0});
  ball.addComponent<Rigidbody>().isKinematic = true;
  ball.addComponent<SphereCollider>().radius = 0.5f;
  auto& ballLog = ball.addComponent<ContactLog>();

  // outside, enter, stay, stay, leave, enter again, stay
  const float xs[] = {-5, 0, 0.3f, -0.3f, 5, 0, 0.2f};
  const std::size_t expected[] = {0, 1, 1, 1, 1, 2, 2};
  for (std::size_t i = 0; i < std::size(xs); ++i) {
    ball.transform().setPosition({xs[i], 0, 0});
    tw.frames(2);
    EXPECT_EQ(ballLog.triggers.size(), expected[i]) << "step " << i;
    EXPECT_EQ(zoneLog.triggers.size(), expected[i]) << "step " << i;
  }
  ASSERT_EQ(ballLog.triggers.size(), 2u);
  EXPECT_EQ(ballLog.triggers[0].other, &zone);
  EXPECT_EQ(ballLog.triggers[0].other->tag(), "Fail");
  EXPECT_EQ(ballLog.triggers[0].otherCollider, zone.getComponent<BoxCollider>());
  EXPECT_EQ(zoneLog.triggers[0].other, &ball);
  EXPECT_EQ(zoneLog.triggers[0].other->tag(), "Zombie");
  EXPECT_TRUE(ballLog.collisions.empty()) << "a trigger is no collision";
}

TEST_F(PhysicsTest, TriggerTestsExactShapesNotBounds) {
  trigger("Zone", {0, 0, 0}, {2, 2, 2});
  GameObject& ball = world().createObject("Ball");
  ball.addComponent<Rigidbody>().isKinematic = true;
  ball.addComponent<SphereCollider>().radius = 0.4f;
  auto& log = ball.addComponent<ContactLog>();
  // Off the box's corner: the bounds overlap, the sphere (0.42 m from the corner) does not.
  ball.transform().setPosition({1.3f, 1.3f, 0});
  tw.frames(5);
  EXPECT_TRUE(log.triggers.empty());
  ball.transform().setPosition({1.2f, 1.2f, 0});  // 0.28 m from the corner
  tw.frames(2);
  EXPECT_EQ(log.triggers.size(), 1u);
}

TEST_F(PhysicsTest, ReportsNeedSomethingThatMoves) {
  // Two static colliders overlapping a trigger never report; a disabled mover is not seen.
  GameObject& zone = trigger("Zone", {0, 0, 0}, {2, 2, 2});
  auto& log = zone.addComponent<ContactLog>();
  box("Crate", {0, 0, 0}, {1, 1, 1});
  CharacterMover& player = character({0, -0.5f, 0});
  player.setEnabled(false);
  tw.frames(3);
  EXPECT_TRUE(log.triggers.empty());
  player.setEnabled(true);
  tw.frames(2);
  ASSERT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(log.triggers[0].other, &player.gameObject());
}

TEST_F(PhysicsTest, PlayerWalkingIntoFailZoneIsReportedToBoth) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject& zone = trigger("FailZone", {0, 1, 5}, {4, 2, 1});
  zone.setTag("Fail");
  auto& zoneLog = zone.addComponent<ContactLog>();
  CharacterMover& player = character({0, 0, 0});
  auto& playerLog = player.gameObject().addComponent<ContactLog>();
  struct Walker : Component {
    CharacterMover* mover = nullptr;
    void onFixedUpdate() override { mover->move(Vec3(0, -0.1f, 4) * world().time().fixedDeltaTime); }
  };
  player.gameObject().addComponent<Walker>().mover = &player;
  tw.seconds(2);  // walks 8 m: into the zone at z 4, out of it at z 6
  EXPECT_GT(player.transform().position().z, 6);
  ASSERT_EQ(playerLog.triggers.size(), 1u);
  EXPECT_EQ(playerLog.triggers[0].other->tag(), "Fail");
  ASSERT_EQ(zoneLog.triggers.size(), 1u);
  EXPECT_EQ(zoneLog.triggers[0].other, &player.gameObject());
  EXPECT_EQ(zoneLog.triggers[0].otherCollider, &player);
}

TEST_F(PhysicsTest, FallingBodyReportsOneCollisionWithTheFloor) {
  GameObject& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  floor.setStatic(true);
  auto& floorLog = floor.addComponent<ContactLog>();
  GameObject& ball = world().createObject("Ball");
  ball.transform().setPosition({0, 3, 0});
  ball.addComponent<Rigidbody>().mass = 2;
  ball.addComponent<SphereCollider>().radius = 0.5f;
  auto& ballLog = ball.addComponent<ContactLog>();

  tw.seconds(0.5f);
  EXPECT_TRUE(ballLog.collisions.empty()) << "still falling";
  EXPECT_LT(ball.transform().position().y, 3);
  tw.seconds(2.5f);
  ASSERT_EQ(ballLog.collisions.size(), 1u) << "resting contact is no new collision";
  ASSERT_EQ(floorLog.collisions.size(), 1u);
  const Contact& c = ballLog.collisions[0];
  EXPECT_EQ(c.other, &floor);
  EXPECT_GT(c.normal.y, 0.9f) << "points at the ball";
  EXPECT_NEAR(c.point.y, 0, 0.1f);  // the ball sinks in a little at impact speed
  // About sqrt(2 g h) = 6.9 m/s at impact, the floor's velocity minus the ball's: upwards.
  EXPECT_GT(c.relativeVelocity.y, 5);
  EXPECT_EQ(floorLog.collisions[0].other, &ball);
  EXPECT_LT(floorLog.collisions[0].normal.y, -0.9f);
  EXPECT_LT(floorLog.collisions[0].relativeVelocity.y, -5);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  EXPECT_TRUE(ballLog.triggers.empty());
}

// A shape of no body keeps its broadphase box while small moves stay inside it; a body falling where
// the shape now is (and never was before) still lands on it.
TEST_F(PhysicsTest, AFallingBodyMeetsAMovedShapeWhereItNowIs) {
  GameObject& plank = box("Plank", {0, 0, 0}, {1, 0.2f, 1});
  auto& plankLog = plank.addComponent<ContactLog>();
  tw.seconds(0.1f);
  plank.transform().setPosition({0.01f, 0, 0});  // the first move grows its box
  tw.seconds(0.1f);
  plank.transform().setPosition({0.25f, 0, 0});  // inside the grown box: x -0.25..0.75
  tw.seconds(0.1f);
  GameObject& ball = world().createObject("Ball");
  ball.transform().setPosition({0.65f, 1.5f, 0});  // over the plank's new part only
  ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>().radius = 0.1f;
  tw.seconds(2);
  EXPECT_NEAR(ball.transform().position().y, 0.2f, 0.05f) << "rests on the plank's top at y 0.1";
  ASSERT_EQ(plankLog.collisions.size(), 1u);
  EXPECT_EQ(plankLog.collisions[0].other, &ball);
}

TEST_F(PhysicsTest, IgnoredLayerPairsNeitherCollideNorReport) {
  physics.ignoreLayerCollision(11, 12);
  EXPECT_FALSE(physics.layersCollide(12, 11));
  GameObject& floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  floor.setLayer(12);
  GameObject& shell = world().createObject("Shell");
  shell.setLayer(11);
  shell.transform().setPosition({0, 1, 0});
  shell.addComponent<Rigidbody>();
  shell.addComponent<SphereCollider>().radius = 0.1f;
  auto& log = shell.addComponent<ContactLog>();
  tw.seconds(1);
  EXPECT_TRUE(log.collisions.empty());
  EXPECT_LT(shell.transform().position().y, -1) << "fell through";
}

TEST_F(PhysicsTest, SceneFileFieldsReachTheShapes) {
  nstest::TestWorld local(nstest::fixtures() / "physics");
  auto& phys = local.world.addSystem(std::make_unique<PhysicsWorld>());
  SceneBuilder builder(local.world, nstest::fixtures() / "physics" / "level.json", "level.json");
  ASSERT_TRUE(builder.runAll()) << builder.error();
  for (auto& root : builder.takeRoots()) local.world.attach(std::move(root));
  RaycastHit hit;
  ASSERT_TRUE(phys.raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Floor");
  EXPECT_NEAR(hit.point.y, 0, 1e-3);
  EXPECT_FALSE(phys.raycast({0, 5, 5}, {0, -1, 0}, hit) && hit.object->name() == "FailZone") << "a trigger";
  ASSERT_TRUE(phys.raycast({0, 5, -4.5f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Ramp");
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
  ASSERT_TRUE(phys.raycast({3, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Crate");
  EXPECT_NEAR(hit.point.y, 2.35f, 1e-3);  // centre 0.1 above the object, radius 0.25
  EXPECT_EQ(phys.bodyCount(), 1u);
  local.seconds(2);
  EXPECT_NEAR(local.world.find("Crate")->transform().position().y, 0.15f, 0.03f) << "rests on the floor";
}

}  // namespace
