// Rigid bodies: forces in their modes, gravity, drag, kinematic bodies and compound shapes.
#include "PhysicsFixture.h"
#include "platform/core/World.h"

using namespace ns;
using nstest::PhysicsTest;

namespace {

constexpr float kDt = Time::kFixedDeltaTime;

// Gravity and angular drag are off, so that a test sees only the forces and torques it applies
// itself. The body is added before its collider.
Rigidbody& floatingBody(World& w, float mass) {
  GameObject& o = w.createObject("Body");
  auto& rb = o.addComponent<Rigidbody>();
  rb.mass = mass;
  rb.useGravity = false;
  rb.angularDrag = 0;
  o.addComponent<BoxCollider>();
  return rb;
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    const char* what;
    ForceMode mode;
    Vec3 force;
    Vec3 expectedVelocity;  // after one physics step, for a 2 kg body
  };
  const Case cases[] = {
      {"impulse: N s over the mass", ForceMode::Impulse, {4, 0, 0}, {2, 0, 0}},
      {"velocity change: mass ignored", ForceMode::VelocityChange, {0, 3, 0}, {0, 3, 0}},
      {"force: over one step", ForceMode::Force, {100, 0, 0}, {100 / 2.0f * kDt, 0, 0}},
      {"acceleration: mass ignored, over one step", ForceMode::Acceleration, {0, 0, 50}, {0, 0, 50 * kDt}},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, so no velocity is carried over from the case before.
    nstest::TestWorld local;
    local.world.addSystem(std::make_unique<PhysicsWorld>());
    Rigidbody& rb = floatingBody(local.world, 2);
    local.world.step(kDt);  // registers and settles
    rb.addForce(c.force, c.mode);
    // A force or acceleration acts over the length of a step, so exactly one step may run before
    // the velocity is read: 100 N on 2 kg gives 50 m/s² times kDt.
    local.world.step(kDt);
    const Vec3 v = rb.velocity();
    EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-3) << c.what;
    EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-3) << c.what;
    EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-3) << c.what;
  }
}

TEST_F(PhysicsTest, RelativeForcesUseTheBodysAxesAndTorquesSpin) {
  Rigidbody& rb = floatingBody(world(), 1);
  rb.transform().setEulerAngles({0, 90, 0});  // forward is now world +X
  tw.frames(1);
  rb.addRelativeForce({0, 0, 5}, ForceMode::VelocityChange);
  // No frame runs between the call and this check: a velocity change shows in the body's velocity
  // at once.
  EXPECT_NEAR(rb.velocity().x, 5, 1e-3);
  EXPECT_NEAR(rb.velocity().z, 0, 1e-3);
  rb.addRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);  // own X is world -Z
  EXPECT_NEAR(rb.angularVelocity().z, -1, 1e-3);
  // Clears the spin left by the relative torque, so that the next check sees only the world-axis
  // one.
  rb.setAngularVelocity({0, 0, 0});
  rb.addTorque({0, 2, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.angularVelocity().y, 2, 1e-3);
  // Half a second at 5 m/s makes 2.5 m. The spin about Y turns the body but must not bend its
  // path.
  tw.seconds(0.5f);
  EXPECT_NEAR(rb.transform().position().x, 2.5f, 0.1f) << "moved along its own forward";
}

TEST_F(PhysicsTest, GravityDragAndKinematicFlags) {
  // The three bodies stand 10 m apart along X, so they never touch and each shows one setting on
  // its own.
  Rigidbody& falling = floatingBody(world(), 1);
  falling.useGravity = true;
  falling.transform().setPosition({0, 100, 0});
  Rigidbody& dragged = floatingBody(world(), 1);
  dragged.drag = 1;
  dragged.transform().setPosition({10, 100, 0});
  Rigidbody& fixed = floatingBody(world(), 1);
  fixed.isKinematic = true;
  fixed.useGravity = true;
  fixed.transform().setPosition({20, 100, 0});
  tw.frames(1);
  dragged.setVelocity({4, 0, 0});
  fixed.addForce({0, 1000, 0}, ForceMode::Impulse);
  tw.seconds(1);
  EXPECT_NEAR(falling.velocity().y, -9.81f, 0.3f);
  // One second of free fall covers about 4.9 m, which puts the body near y 95.1; the tolerance
  // takes up the error of stepping in fixed intervals.
  EXPECT_NEAR(falling.transform().position().y, 100 - 0.5f * 9.81f, 0.3f);
  EXPECT_NEAR(dragged.velocity().x, 4 * std::exp(-1.0f), 0.05f) << "e^(-drag t)";
  EXPECT_NEAR(dragged.transform().position().y, 100, 1e-4) << "no gravity";
  EXPECT_NEAR(fixed.transform().position().y, 100, 1e-6) << "kinematic: forces and gravity do nothing";

  // Turning a body kinematic at run time stops it; it then follows its transform.
  falling.isKinematic = true;
  // These frames let the change of flag take effect before the height is noted; after that the
  // height must stay exactly equal, not just close.
  tw.frames(2);
  const float y = falling.transform().position().y;
  tw.frames(10);
  EXPECT_EQ(falling.transform().position().y, y);
  falling.transform().setPosition({0, 50, 0});
  tw.frames(1);
  RaycastHit hit;
  // The ray starts 10 m above the new place and meets the top of the 1 m box at 50 + 0.5, which
  // shows that the shape moved along with the transform.
  ASSERT_TRUE(physics.raycast({0, 60, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, &falling);
  EXPECT_NEAR(hit.point.y, 50.5f, 1e-3);
}

// At a quarter of the time scale a fixed step comes every 4.8 frames; the falling body is still drawn
// a little further down on every frame, and a body put somewhere else is drawn there at once.
TEST_F(PhysicsTest, ABodyFallingAtAQuarterTimeScaleIsDrawnLowerEveryFrameAndATeleportJumps) {
  Rigidbody& falling = floatingBody(world(), 1);
  falling.useGravity = true;
  falling.transform().setPosition({0, 100, 0});
  world().time().timeScale = 0.25f;
  // Twenty frames hold about four fixed steps (20 / 4.8), so the body is already falling when the
  // first drawn height is noted.
  tw.frames(20);
  float before = falling.transform().drawPosition().y;
  int poses = 0;
  float lastActual = falling.transform().position().y;
  for (int i = 0; i < 30; ++i) {
    tw.frames(1);
    const float drawn = falling.transform().drawPosition().y;
    EXPECT_LT(drawn, before) << "frame " << i;
    before = drawn;
    // Counts the frames on which the simulated position changed, as opposed to the drawn one.
    if (falling.transform().position().y != lastActual) ++poses;
    lastActual = falling.transform().position().y;
  }
  // Thirty frames at 4.8 frames a step hold 6.25 steps, so 6 or 7 changes depending on where the
  // count starts.
  EXPECT_LE(poses, 7) << "the body itself moves only in fixed steps";
  falling.transform().setPosition({0, 500, 0});
  // Read before any frame has run: setting the position must move the drawn pose right away.
  EXPECT_FLOAT_EQ(falling.transform().drawPosition().y, 500);
  tw.frames(1);
  // If drawing still blended from the old pose, this frame would show a height somewhere between
  // the fall and 500.
  EXPECT_GT(falling.transform().drawPosition().y, 499) << "not drawn on the way from the old place";
}

TEST_F(PhysicsTest, KinematicBodyPushesDynamicBodyAndMeasuresItsVelocity) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject& pusher = box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  auto& kin = pusher.addComponent<Rigidbody>();
  kin.isKinematic = true;
  GameObject& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate.addComponent<Rigidbody>();
  struct Mover : Component {
    // Only the transform is moved, never the body's velocity, so the 2 m/s checked below has to be
    // derived from the motion between steps.
    void onFixedUpdate() override { transform().translate({2 * world().time().fixedDeltaTime, 0, 0}, Space::World); }
  };
  pusher.addComponent<Mover>();
  // The pusher's front starts at x -2.5 and the crate's near side at -0.5, so they meet after one
  // second and two seconds of pushing remain.
  tw.seconds(3);
  EXPECT_NEAR(kin.velocity().x, 2, 0.05f);
  EXPECT_GT(crate.transform().position().x, 2) << "pushed along";
}

TEST_F(PhysicsTest, ChildCollidersJoinAndLeaveTheirBody) {
  GameObject& root = world().createObject("Car");
  GameObject& part = box("Door", {0, 0, 0}, {1, 1, 1}, &root);
  RaycastHit hit;
  ASSERT_TRUE(ray({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &part) << "no body yet";
  auto& rb = root.addComponent<Rigidbody>();
  rb.isKinematic = true;
  // No frame has run since the body was added, so the query itself must already see the new owner
  // of the collider.
  ASSERT_TRUE(ray({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &root) << "a body added later adopts the colliders below it";
  rb.setEnabled(false);
  ASSERT_TRUE(ray({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &part) << "and lets them go";
  rb.setEnabled(true);
  // This collider is created under a body that already exists, the opposite order to the door's.
  // The hit then names the body's object in object and the wheel in colliderObject.
  GameObject& wheel = box("Wheel", {2, 0, 0}, {1, 1, 1}, &root);
  ASSERT_TRUE(ray({2, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, &root);
  EXPECT_EQ(hit.colliderObject, &wheel);
  world().destroy(part);
  tw.frames(1);
  EXPECT_FALSE(ray({0, 0, -5}, {0, 0, 1}, hit));
  // Destroying one child must take only its own shape out of the body; the wheel still answers.
  EXPECT_TRUE(ray({2, 0, -5}, {0, 0, 1}, hit));

  // A dynamic body falls with its child collider.
  rb.isKinematic = false;
  tw.seconds(0.5f);
  EXPECT_LT(root.transform().position().y, -0.5f);
  // Half a second of fall is about 1.2 m, which takes the wheel's top, 0.5 m above its centre,
  // well below the ray at y 0.
  EXPECT_FALSE(ray({2, 0, -5}, {0, 0, 1}, hit));
}

// A trigger riding a falling body goes down with it and meets the floor the body lands on; one made
// solid during the fall becomes part of the body's shape, and the body lands standing on it.
TEST_F(PhysicsTest, ATriggerRidingABodyFollowsItAndJoinsItsShapeWhenMadeSolid) {
  box("Floor", {0, -0.5f, 0}, {20, 1, 20}).setStatic(true);
  // Builds a body at height 5 with a trigger box hanging 1 m below its centre. Rotation is frozen
  // so that the rider stays underneath and the resting heights can be predicted.
  auto fallingWithRider = [&](float x) -> std::pair<GameObject*, BoxCollider*> {
    GameObject& body = box("Body", {x, 5, 0}, {1, 1, 1});
    body.addComponent<Rigidbody>().freezeRotation = true;
    GameObject& rider = world().createObject("Rider", &body);
    rider.transform().setLocalPosition({0, -1, 0});
    auto& shape = rider.addComponent<BoxCollider>();
    shape.isTrigger = true;
    return {&body, &shape};
  };
  auto [staysTrigger, trigger] = fallingWithRider(-3);
  auto [turnsSolid, solid] = fallingWithRider(3);
  // The log sits on the rider's own object, not on the body's, so it records what is reported to
  // the trigger itself.
  auto& log = trigger->gameObject().addComponent<nstest::ContactLog>();
  // The fall so far is about 0.44 m, and the rider's underside is still some 3 m above the floor.
  tw.seconds(0.3f);
  EXPECT_TRUE(log.triggers.empty()) << "still high above the floor";
  solid->isTrigger = false;
  tw.seconds(3);
  // The body rests on its own box, centre 0.5 above the floor, with the trigger sunk into the
  // floor below it.
  EXPECT_NEAR(staysTrigger->transform().position().y, 0.5f, 0.05f) << "a trigger holds nothing up";
  ASSERT_FALSE(log.triggers.empty()) << "the trigger came down with its body";
  EXPECT_EQ(log.triggers.front().other->name(), "Floor");
  // The solid rider rests with its centre at 0.5, and the body's centre is 1 m above that.
  EXPECT_NEAR(turnsSolid->transform().position().y, 1.5f, 0.05f) << "standing on its solid part";
}

TEST_F(PhysicsTest, StaticCollidersGiveWorldTriangles) {
  GameObject& wall = box("Wall", {10, 0, 0}, {2, 4, 6});
  wall.transform().setEulerAngles({0, 90, 0});
  std::vector<Vec3> v;
  std::vector<std::uint32_t> idx;
  wall.getComponent<BoxCollider>()->appendWorldTriangles(v, idx);
  // A box has 6 faces of 2 triangles with 3 indices each, which makes 36.
  ASSERT_EQ(idx.size(), 36u);
  // The bounds start inside out, so the first vertex replaces both ends. Going through the indices
  // counts only vertices that a triangle uses.
  Vec3 lo(1e9f), hi(-1e9f);
  for (std::uint32_t i : idx) {
    lo = glm::min(lo, v[i]);
    hi = glm::max(hi, v[i]);
  }
  // Turned 90 degrees: 6 m along X, 2 m along Z.
  EXPECT_NEAR(lo.x, 7, 1e-4);
  EXPECT_NEAR(hi.x, 13, 1e-4);
  EXPECT_NEAR(hi.z - lo.z, 2, 1e-4);
  EXPECT_NEAR(hi.y - lo.y, 4, 1e-4);

  GameObject& ball = world().createObject("Ball");
  ball.addComponent<CapsuleCollider>();
  // The call appends to both vectors, so they are emptied before each shape; otherwise the wall's
  // vertices would count towards the capsule's top.
  v.clear();
  idx.clear();
  ball.getComponent<CapsuleCollider>()->appendWorldTriangles(v, idx);
  // How finely the capsule is divided is left open; only its height is checked.
  ASSERT_FALSE(idx.empty());
  float top = -1e9f;
  for (const Vec3& p : v) top = std::max(top, p.y);
  EXPECT_NEAR(top, 1, 1e-4) << "2 m capsule";

  GameObject& zone = trigger("Zone", {0, 0, 0}, {1, 1, 1});
  v.clear();
  idx.clear();
  zone.getComponent<BoxCollider>()->appendWorldTriangles(v, idx);
  EXPECT_TRUE(idx.empty()) << "triggers are no level geometry";
}

}  // namespace
