// Colliders are brought to their transforms and fields before each query and each step, and a sync
// after which no collider's transform changed looks only at the fields: what game code changes
// between the query of a fixed update and the step must still reach the step.
#include <algorithm>
#include <functional>

#include "PhysicsFixture.h"

using namespace ns;
using nstest::ContactLog;
using nstest::PhysicsTest;

namespace {

constexpr float kTol = 2e-3f;  // m: a ray on a capsule's round side is off by about a millimetre

/// Runs the given hooks: a fixed update (before the physics step of the same fixed step) and an update.
struct Script : Component {
  std::function<void()> fixed, update;
  void onFixedUpdate() override {
    if (fixed) fixed();
  }
  void onUpdate() override {
    if (update) update();
  }
};

/// A box whose depth is its own field: its shape is known only through its description.
struct DeepBox : BoxCollider {
  float depth = 1;
  ColliderShape description() const override {
    ColliderShape s = BoxCollider::description();
    s.size.z = depth;
    return s;
  }
};

// The hit zone is a child of a root that has no collider; one frame of 0.02 s runs one fixed step.
class SyncTest : public PhysicsTest {
 protected:
  SyncTest() {
    root.transform().setPosition({0, 0, 5});
    query.fixed = [this] { queried = hitDistance({0, 0, 0}, {0, 0, 1}); };
  }
  float hitDistance(Vec3 from, Vec3 dir) {
    RaycastHit hit;
    return physics.raycast(from, dir, 100, kDefaultRaycastLayers, hit) ? hit.distance : -1;
  }
  void frame() { tw.frames(1, 0.02f); }

  GameObject& root = world().createObject("Walker");
  GameObject& zone = world().createObject("Zone", &root);
  Script& query = world().createObject("Query").addComponent<Script>();  // fixed-updates first
  Script& change = world().createObject("Change").addComponent<Script>();
  Script& after = world().createObject("After").addComponent<Script>();
  float queried = 0;
};

}  // namespace

// Each case changes one field in a fixed update after a query of the same fixed step; the step's
// sync (nothing moved since the query) must see it, and a ray in the update after the step hits the
// new shape (the update's queries do not sync again in that frame).
TEST_F(SyncTest, AFieldChangedAfterTheQueryOfAFixedStepReachesTheStep) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> make, mutate;
    float before, after;  // ray distance from the origin along +z, -1 for a miss
  };
  const Case cases[] = {
      {"box size", [](GameObject& o) { o.addComponent<BoxCollider>(); },
       [](GameObject& o) {
         o.getComponent<BoxCollider>()->size = {1, 1, 3};
       },
       4.5f, 3.5f},
      {"box centre", [](GameObject& o) { o.addComponent<BoxCollider>(); },
       [](GameObject& o) {
         o.getComponent<BoxCollider>()->center = {0, 0, -1};
       },
       4.5f, 3.5f},
      {"trigger", [](GameObject& o) { o.addComponent<BoxCollider>(); },
       [](GameObject& o) { o.getComponent<BoxCollider>()->isTrigger = true; }, 4.5f, -1},
      {"sphere radius", [](GameObject& o) { o.addComponent<SphereCollider>(); },
       [](GameObject& o) { o.getComponent<SphereCollider>()->radius = 1; }, 4.5f, 4},
      {"capsule direction", [](GameObject& o) { o.addComponent<CapsuleCollider>(); },
       [](GameObject& o) { o.getComponent<CapsuleCollider>()->direction = 2; }, 4.5f, 4},
      {"capsule height", [](GameObject& o) { o.addComponent<CapsuleCollider>().direction = 2; },
       [](GameObject& o) { o.getComponent<CapsuleCollider>()->height = 4; }, 4, 3},
      {"described field", [](GameObject& o) { o.addComponent<DeepBox>(); },
       [](GameObject& o) { o.getComponent<DeepBox>()->depth = 3; }, 4.5f, 3.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = world().createObject(c.name, &root);
    c.make(o);
    float later = 0;
    after.update = [&] { later = hitDistance({0, 0, 0}, {0, 0, 1}); };
    change.fixed = nullptr;
    frame();
    EXPECT_NEAR(queried, c.before, kTol);
    EXPECT_NEAR(later, c.before, kTol);
    change.fixed = [&] { c.mutate(o); };
    frame();
    EXPECT_NEAR(queried, c.before, kTol) << "the query came before the change";
    EXPECT_NEAR(later, c.after, kTol) << "the step's sync saw the change";
    change.fixed = nullptr;
    frame();
    EXPECT_NEAR(queried, c.after, kTol);
    world().destroy(o);
    frame();
  }
}

// A zone moved (through an ancestor without a collider) after the query of a fixed step, far
// beyond its broadphase box or a little inside it, is where the step and the rays after it look.
TEST_F(SyncTest, AZoneMovedAfterTheQueryIsHitExactlyWhereItNowIs) {
  zone.addComponent<BoxCollider>();
  ContactLog& log = zone.addComponent<ContactLog>();
  frame();
  ASSERT_NEAR(queried, 4.5f, kTol);
  float here = 0, there = 0;
  after.update = [&] {
    here = hitDistance({0, 0, 0}, {0, 0, 1});
    there = hitDistance({40, 0, 0}, {0, 0, 1});
  };
  change.fixed = [&] {
    root.transform().setPosition({30, 0, 5});  // read by no one before the next move
    root.transform().setPosition({40, 0, 5});
  };
  frame();
  change.fixed = nullptr;
  EXPECT_EQ(here, -1) << "gone from where the query saw it";
  EXPECT_NEAR(there, 4.5f, kTol);
  // A move that keeps the shape's origin inside the box it had, the shape itself partly beyond it.
  change.fixed = [&] { zone.transform().setLocalPosition({0, 0, 0.9f}); };
  after.update = [&] { there = hitDistance({38, 0, 6.3f}, {1, 0, 0}); };  // the far part, z 5.4..6.4
  frame();
  EXPECT_NEAR(there, 1.5f, kTol);
  change.fixed = [&] { zone.transform().setLocalPosition({0, 0, 0}); };
  frame();
  // A small move of the zone itself, inside its grown box; the ray grazes the moved face exactly.
  change.fixed = [&] { zone.transform().setLocalPosition({0, 0, 0.2f}); };
  after.update = [&] {
    here = hitDistance({40, 0, 0}, {0, 0, 1});
    there = hitDistance({38, 0, 4.65f}, {1, 0, 0});  // just in front of the near face at z 4.7
  };
  frame();
  EXPECT_NEAR(here, 4.7f, kTol);
  EXPECT_EQ(there, -1);
  after.update = [&] { there = hitDistance({38, 0, 5.65f}, {1, 0, 0}); };  // inside the far part
  frame();
  EXPECT_NEAR(there, 1.5f, kTol);
  // Moves so small the shape's origin stays near its box's middle (the box is not turned for them),
  // also turned about its own centre: the faces are still where the ray finds them.
  for (const float z : {0.1f, 0.05f, 0.12f}) {
    SCOPED_TRACE(z);
    change.fixed = [&, z] {
      zone.transform().setLocalPosition({0, 0, z});
      zone.transform().setLocalEulerAngles({0, 0, z * 100});  // about the ray's axis: same depth
    };
    after.update = [&, z] {
      here = hitDistance({40, 0, 0}, {0, 0, 1});
      there = hitDistance({40, 0, 4.45f + z}, {0, 0, 1});  // starts 0.05 in front of the near face
    };
    frame();
    EXPECT_NEAR(here, 4.5f + z, kTol);
    EXPECT_NEAR(there, 0.05f, kTol);
  }
  change.fixed = [&] {
    zone.transform().setLocalPosition({0, 0, 0.2f});
    zone.transform().setLocalEulerAngles({0, 0, 0});
  };
  after.update = nullptr;
  frame();
  change.fixed = nullptr;

  // A body falling onto the moved zone meets it once, where it now is, and both are told.
  GameObject& ball = world().createObject("Ball");
  ball.transform().setPosition({40, 2, 5.2f});
  ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>().radius = 0.1f;
  ContactLog& ballLog = ball.addComponent<ContactLog>();
  for (int i = 0; i < 100; ++i) frame();
  ASSERT_EQ(log.collisions.size(), 1u);
  EXPECT_EQ(log.collisions[0].other, &ball);
  ASSERT_EQ(ballLog.collisions.size(), 1u);
  EXPECT_EQ(ballLog.collisions[0].otherCollider, zone.getComponent<BoxCollider>());
  EXPECT_NEAR(ball.transform().position().y, 0.6f, 0.05f) << "rests on the zone's top at y 0.5";
}

// A character's own move is no change the next sync must look for, but anything else that moved
// with it (a collider below it) or before it (since its query synced) is.
TEST_F(SyncTest, AMoverMovingLeavesOtherCollidersSynced) {
  zone.addComponent<BoxCollider>();
  CharacterMover& mover = character({0, 0, -10});
  GameObject& shield = box("Shield", {0, 1, -8}, {1, 1, 0.2f}, &mover.gameObject());
  GameObject& floor = box("Floor", {0, -0.5f, 0}, {200, 1, 200});
  floor.setStatic(true);
  float later = 0, shieldAt = 0;
  bool twice = true;
  query.fixed = [&] {
    mover.move({0.05f, -0.01f, 0});  // syncs first: the frame's first query
    if (!twice) return;
    root.transform().setPosition(root.transform().position() + Vec3(0, 0, 1));
    mover.move({0.05f, -0.01f, 0});  // the same frame: no sync before it
  };
  after.update = [&] {
    later = hitDistance({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;
    shieldAt = physics.raycast({-5, 1, -8}, {1, 0, 0}, 100, kDefaultRaycastLayers, hit) &&
                       hit.collider == shield.getComponent<BoxCollider>()
                   ? hit.distance
                   : -1;
  };
  for (int i = 1; i <= 6; ++i) {
    twice = i <= 3;  // then one move a frame, the shield the only other collider moving
    frame();
    EXPECT_NEAR(later, 4.5f + static_cast<float>(std::min(i, 3)), kTol) << "frame " << i;
    EXPECT_NEAR(shieldAt, 4.5f + mover.transform().position().x, kTol) << "frame " << i;
  }
  EXPECT_NEAR(mover.transform().position().x, 0.45f, 1e-3f);
}
