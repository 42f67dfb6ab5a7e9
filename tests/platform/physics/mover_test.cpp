// The capsule character mover: walls, ground, slopes, steps, velocity and the enabled flag.
#include <functional>
#include <glm/gtc/constants.hpp>

#include "PhysicsFixture.h"
#include "platform/core/World.h"

using namespace ns;
using nstest::PhysicsTest;

namespace {

constexpr float kDt = Time::kFixedDeltaTime;

class MoverTest : public PhysicsTest {
 protected:
  void SetUp() override { box("Floor", {0, -0.5f, 0}, {60, 1, 60}); }
  /// Runs `steps` fixed steps, each moving by `velocity` m/s plus a downward push like the player's gravity.
  void walk(CharacterMover& m, Vec3 velocity, int steps) {
    Walker* w = m.gameObject().getComponent<Walker>();
    if (!w) w = &m.gameObject().addComponent<Walker>();
    w->mover = &m;
    w->velocity = velocity + Vec3(0, -2, 0);
    for (int i = 0; i < steps; ++i) world().step(kDt);  // one fixed step per frame
    w->velocity = Vec3(0);
  }
  struct Walker : Component {
    CharacterMover* mover = nullptr;
    Vec3 velocity{0};
    void onFixedUpdate() override {
      if (velocity != Vec3(0)) mover->move(velocity * world().time().fixedDeltaTime);
    }
  };
};

TEST_F(MoverTest, StandsGroundedAndFallsWhenAirborne) {
  CharacterMover& m = character({0, 0.5f, 0});
  walk(m, {0, 0, 0}, 20);
  EXPECT_TRUE(m.isGrounded());
  EXPECT_NEAR(m.transform().position().y, 0, 0.03f) << "settles on the floor, within its skin";
  EXPECT_TRUE(m.collisionFlags() & CharacterMover::Below);

  walk(m, {0, 2 + 3 / kDt, 0}, 1);  // a jump
  EXPECT_FALSE(m.isGrounded());
  EXPECT_NEAR(m.transform().position().y, 3, 0.05f);
  walk(m, {0, 2 - 10 / kDt, 0}, 1);
  EXPECT_TRUE(m.isGrounded());
  EXPECT_NEAR(m.transform().position().y, 0, 0.03f) << "stopped by the floor, not through it";
}

TEST_F(MoverTest, StopsAtWallAndSlidesAlongIt) {
  box("Wall", {0, 2, 5}, {20, 4, 1});  // its face at z 4.5
  CharacterMover& m = character({0, 0, 0});
  walk(m, {0, 0, 1}, 1);
  walk(m, {0, 0, 5}, 100);
  EXPECT_NEAR(m.transform().position().z, 4.5f - 0.5f, 0.03f);
  EXPECT_NEAR(m.velocity().z, 0, 0.05f) << "velocity is the actual motion";
  EXPECT_TRUE(m.collisionFlags() & CharacterMover::Sides);
  EXPECT_TRUE(m.isGrounded());

  // Diagonally into the wall: the sideways part carries on.
  const float x0 = m.transform().position().x;
  walk(m, {3, 0, 3}, 50);
  EXPECT_NEAR(m.transform().position().x - x0, 3, 0.1f);
  EXPECT_NEAR(m.transform().position().z, 4, 0.03f);
  EXPECT_NEAR(m.velocity().x, 3, 0.1f);
}

TEST_F(MoverTest, StopsAtTheFaceOfAShapeMovedTowardsIt) {
  GameObject& crate = box("Crate", {0, 1, 5}, {1, 2, 1});  // no body, not static: moves like a hit zone
  CharacterMover& m = character({0, 0, 0});
  walk(m, {0, 0, 1}, 1);
  crate.transform().setPosition({0, 1, 5.01f});  // the first move grows its box
  walk(m, {0, 0, 0}, 1);
  crate.transform().setPosition({0, 1, 4.8f});  // within the grown box; its face now at z 4.3
  walk(m, {0, 0, 5}, 100);
  EXPECT_NEAR(m.transform().position().z, 4.3f - 0.5f, 0.03f);
  EXPECT_TRUE(m.collisionFlags() & CharacterMover::Sides);
}

// Walking into each kind of obstacle, those swept exactly (boxes turned about up, spheres, upright
// capsules, other movers) and those left to the library's cast (a box tilted off up, a lying capsule):
// each stops the capsule a skin's width from the face it meets.
TEST_F(MoverTest, StopsAtEveryKindOfObstacle) {
  struct Case {
    const char* what;
    float stop;  // z of the capsule's axis at contact
    std::function<void(GameObject&)> make;
  };
  const Case cases[] = {
      {"upright capsule", 4, [](GameObject& o) { o.addComponent<CapsuleCollider>(); }},
      {"sphere", 4, [](GameObject& o) { o.addComponent<SphereCollider>(); }},
      // The vertical edge, core 0.46 * sqrt 2 out, rounded by the library's 0.04 margin.
      {"box turned 45 degrees about up", 5 - 0.6505f - 0.54f,
       [](GameObject& o) {
         o.addComponent<BoxCollider>().size = {1, 2, 1};
         o.transform().setEulerAngles({0, 45, 0});
       }},
      {"box tilted about the walking line", 4,  // its face at z 4.5 whatever the roll
       [](GameObject& o) {
         o.addComponent<BoxCollider>().size = {4, 4, 1};
         o.transform().setEulerAngles({0, 0, 30});
       }},
      {"capsule lying across", 4,
       [](GameObject& o) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.direction = 0;
         c.height = 4;
         o.transform().setPosition(o.transform().position() - Vec3(0, 0.5f, 0));  // on the floor
       }},
      {"another mover", 4,
       [](GameObject& o) {
         o.addComponent<CharacterMover>();
         o.transform().setPosition(o.transform().position() + Vec3(0, 0.01f, 0));
       }},
  };
  float x = -25;
  for (const Case& c : cases) {
    GameObject& o = world().createObject(c.what);
    o.transform().setPosition({x, 1, 5});
    c.make(o);
    CharacterMover& m = character({x, 0, 0});
    walk(m, {0, 0, 0}, 2);
    walk(m, {0, 0, 3}, 100);  // 6 m: well into it
    EXPECT_NEAR(m.transform().position().z, c.stop - m.skinWidth, 0.01f) << c.what;
    EXPECT_NEAR(m.transform().position().x, x, 0.01f) << c.what;
    EXPECT_NEAR(m.transform().position().y, 0, 0.03f) << c.what;
    EXPECT_TRUE(m.collisionFlags() & CharacterMover::Sides) << c.what;
    x += 10;
  }
}

TEST_F(MoverTest, ReportsVelocityOfTheLastMove) {
  CharacterMover& m = character({0, 0, 0});
  walk(m, {0, 0, 0}, 2);
  tw.frames(1);
  m.move(Vec3(2, 0, 1) * kDt);  // outside a fixed step: over the frame time
  EXPECT_NEAR(m.velocity().x, 2 * kDt / world().time().deltaTime, 1e-3);
  struct Runner : Component {
    CharacterMover* mover = nullptr;
    void onFixedUpdate() override { mover->move(Vec3(2, -0.1f, 1) * world().time().fixedDeltaTime); }
  };
  m.gameObject().addComponent<Runner>().mover = &m;
  tw.frames(10);
  EXPECT_NEAR(m.velocity().x, 2, 1e-3);
  EXPECT_NEAR(m.velocity().z, 1, 1e-3);
}

TEST_F(MoverTest, SlopeLimitDecidesWhatCanBeClimbed) {
  struct Case {
    float degrees;
    float slopeLimit;
    bool climbs;
  };
  for (const Case& c : {Case{20, 45, true}, Case{35, 45, true}, Case{60, 45, false}, Case{35, 30, false}}) {
    nstest::TestWorld local;
    local.world.addSystem(std::make_unique<PhysicsWorld>());
    // Same scene, built in the case's own world.
    auto makeBox = [&](const char* name, Vec3 pos, Vec3 size) -> GameObject& {
      GameObject& o = local.world.createObject(name);
      o.transform().setPosition(pos);
      o.addComponent<BoxCollider>().size = size;
      return o;
    };
    makeBox("Floor", {0, -0.5f, 0}, {60, 1, 60});
    GameObject& r = makeBox("Ramp", {0, 0, 0}, {8, 0.2f, 10});
    const float a = glm::radians(c.degrees);
    r.transform().setEulerAngles({-c.degrees, 0, 0});
    r.transform().setPosition({0, 5 * std::sin(a) - 0.1f * std::cos(a), 5 * std::cos(a) + 0.1f * std::sin(a)});
    GameObject& p = local.world.createObject("Player");
    p.transform().setPosition({0, 0, -2});
    auto& m = p.addComponent<CharacterMover>();
    m.center = {0, 1, 0};
    m.slopeLimit = c.slopeLimit;
    m.stepOffset = 0.3f;
    for (int i = 0; i < 200; ++i) m.move(Vec3(0, -2, 3) * kDt);  // 12 m of walking
    const Vec3 at = p.transform().position();
    if (c.climbs) {
      EXPECT_GT(at.y, 1) << c.degrees << " degrees, limit " << c.slopeLimit;
      EXPECT_GT(at.z, 2) << c.degrees << " degrees, limit " << c.slopeLimit;
    } else {
      EXPECT_LT(at.y, 0.35f) << c.degrees << " degrees, limit " << c.slopeLimit;
      EXPECT_LT(at.z, 0.5f) << c.degrees << " degrees, limit " << c.slopeLimit;
    }
  }
}

TEST_F(MoverTest, StepOffsetDecidesWhichLedgesAreClimbed) {
  struct Case {
    float ledge;
    float stepOffset;
    bool climbs;
  };
  int n = 0;
  for (const Case& c :
       {Case{0.25f, 0.3f, true}, Case{0.4f, 0.5f, true}, Case{0.4f, 0.1f, false}, Case{0.6f, 0.3f, false}}) {
    const float x = 10.0f * static_cast<float>(n++);
    box("Ledge", {x, c.ledge / 2, 3}, {3, c.ledge, 2});
    CharacterMover& m = character({x, 0, 0}, c.stepOffset);
    walk(m, {0, 0, 0}, 2);
    walk(m, {0, 0, 2}, 75);  // 3 m: onto the middle of the ledge, or against it
    const Vec3 at = m.transform().position();
    if (c.climbs) {
      EXPECT_NEAR(at.y, c.ledge, 0.03f) << "ledge " << c.ledge << ", step " << c.stepOffset;
      EXPECT_GT(at.z, 2.5f) << "ledge " << c.ledge << ", step " << c.stepOffset;
      EXPECT_TRUE(m.isGrounded());
    } else {
      EXPECT_NEAR(at.y, 0, 0.03f) << "ledge " << c.ledge << ", step " << c.stepOffset;
      EXPECT_NEAR(at.z, 1.5f, 0.05f) << "ledge " << c.ledge << ", step " << c.stepOffset;
    }
    m.setEnabled(false);  // out of the next case's way
  }
}

TEST_F(MoverTest, DisabledMoverNeitherMovesNorCollides) {
  CharacterMover& m = character({0, 0, 0});
  walk(m, {0, 0, 0}, 2);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &m) << "rays see the capsule";
  m.setEnabled(false);
  m.move({0, 0, 5});
  EXPECT_NEAR(m.transform().position().z, 0, 1e-6);
  EXPECT_FALSE(physics.raycast({0, 1, -5}, {0, 0, 1}, hit));
  m.setEnabled(true);
  m.move({0, 0, 1});
  EXPECT_NEAR(m.transform().position().z, 1, 1e-3);
}

TEST_F(MoverTest, PushedOutOfGeometryItStartsIn) {
  box("Crate", {0, 0.5f, 0.6f}, {1, 1, 1});  // overlaps the capsule by 0.4 m
  CharacterMover& m = character({0, 0, 0});
  walk(m, {0, 0, 0}, 1);
  EXPECT_LT(m.transform().position().z, -0.39f);
}

TEST_F(MoverTest, IgnoresCollidersOfItsOwnObjectAndTriggers) {
  CharacterMover& m = character({0, 0, 0});
  box("Gun", {0, 1, 0.6f}, {0.2f, 0.2f, 1}, &m.gameObject());
  trigger("Zone", {0, 1, 2}, {4, 2, 1});
  walk(m, {0, 0, 0}, 2);
  walk(m, {0, 0, 2}, 100);
  EXPECT_NEAR(m.transform().position().z, 4, 0.05f);
}

}  // namespace

// A character standing still repeats the same step; what changes around it must still reach it.
TEST_F(MoverTest, StandingStillItStillFeelsWhatChangesAroundIt) {
  GameObject& plate = box("Plate", {20, 0.5f, 0}, {4, 1, 4});  // its top at y 1
  CharacterMover& m = character({20, 1.2f, 0});
  walk(m, {0, 0, 0}, 30);
  ASSERT_TRUE(m.isGrounded());
  EXPECT_NEAR(m.transform().position().y, 1, 0.03f);

  plate.transform().setPosition({20, 0.8f, 0});  // the ground rises under it
  walk(m, {0, 0, 0}, 5);
  EXPECT_NEAR(m.transform().position().y, 1.3f, 0.03f);
  EXPECT_TRUE(m.isGrounded());

  GameObject& crate = box("Crate", {25, 2, 0}, {1, 1, 1});
  walk(m, {0, 0, 0}, 5);
  crate.transform().setPosition({20.8f, 2, 0});  // moved into its side: 0.2 m overlap
  walk(m, {0, 0, 0}, 5);
  EXPECT_NEAR(m.transform().position().x, 19.8f, 0.03f) << "pushed out of the crate";
  crate.transform().setPosition({20.7f, 2, 0});  // a move smaller than a moving shape's grown box
  walk(m, {0, 0, 0}, 5);
  EXPECT_NEAR(m.transform().position().x, 19.7f, 0.03f) << "pushed by a small move too";

  plate.setActive(false);  // the ground goes away
  walk(m, {0, 0, 0}, 60);
  EXPECT_NEAR(m.transform().position().y, 0, 0.03f) << "fell to the floor";
  EXPECT_NEAR(m.transform().position().x, 19.7f, 0.03f);
}
