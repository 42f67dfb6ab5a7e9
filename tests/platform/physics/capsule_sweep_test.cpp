// The character mover's exact capsule sweeps: cases worked out by hand, then many random poses set
// beside the physics library's own convex cast and contact test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/physics/detail/CapsuleSweep.h"

using namespace ns::physics_detail;

namespace {

const btQuaternion kUpright(0, 0, 0, 1);

btTransform at(const btVector3& p, const btQuaternion& q = kUpright) { return btTransform(q, p); }
btQuaternion yaw(float degrees) { return btQuaternion(btVector3(0, 1, 0), btRadians(degrees)); }

// The library's cast of capsule `a` against one shape, as the world's sweep runs it per object.
bool librarySweep(const UprightCapsule& a, const btVector3& from, const btVector3& motion,
                  const btCollisionShape& shape, const btTransform& pose, CapsuleHit& out) {
  btCapsuleShape capsule(a.radius, 2 * a.half);
  btCollisionObject o;
  o.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  o.setWorldTransform(pose);
  btCollisionWorld::ClosestConvexResultCallback cb(from, from + motion);
  btCollisionWorld::objectQuerySingle(&capsule, at(from), at(from + motion), &o, &shape, pose, cb, 0);
  if (!cb.hasHit()) return false;
  out = {cb.m_closestHitFraction, cb.m_hitNormalWorld, cb.m_hitPointWorld};
  return true;
}

// The deepest overlap the library's contact test reports between capsule `a` at `c` and the shape.
struct LibraryContact {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  float depth(const UprightCapsule& a, const btVector3& c, const btCollisionShape& shape, const btTransform& pose) {
    btCapsuleShape capsule(a.radius, 2 * a.half);
    btCollisionObject self, other;
    self.setCollisionShape(&capsule);
    self.setWorldTransform(at(c));
    other.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    other.setWorldTransform(pose);
    struct Deepest : btCollisionWorld::ContactResultCallback {
      float depth = 0;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                               const btCollisionObjectWrapper*, int, int) override {
        depth = std::max(depth, -cp.getDistance());
        return 0;
      }
    } cb;
    world.contactPairTest(&self, &other, cb);
    return cb.depth;
  }
};

void expectVec(const btVector3& got, const btVector3& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x(), want.x(), tolerance) << what;
  EXPECT_NEAR(got.y(), want.y(), tolerance) << what;
  EXPECT_NEAR(got.z(), want.z(), tolerance) << what;
}

}  // namespace

// Fractions, normals and points computed on paper. The capsule is radius 0.5 with a segment of half
// length 0.5 (2 m tall); boxes carry the library's 0.04 m margin, so their edges are rounded by it.
TEST(CapsuleSweep, HandWorkedCases) {
  const UprightCapsule a{0.5f, 0.5f};
  btCapsuleShape capsule(0.5f, 1);  // radius 0.5, half length 0.5
  btSphereShape sphere(0.5f);
  btBoxShape cube(btVector3(1, 1, 1));
  btBoxShape floor(btVector3(10, 0.5f, 10));
  struct Case {
    const char* what;
    const btCollisionShape* shape;
    btTransform pose;
    btVector3 from, motion;
    bool hit;
    float fraction;
    btVector3 normal, point;
  };
  const Case cases[] = {
      // Centres 1 m apart at x 2, half-way.
      {"capsule head-on", &capsule, at({3, 0, 0}), {0, 0, 0}, {4, 0, 0}, true, 0.5f, {-1, 0, 0}, {2.5f, 0, 0}},
      // The segment's top (0.5) against a sphere centre 0.5 higher: 1 m apart once dx = sqrt(0.75).
      {"sphere over the segment's end",
       &sphere,
       at({3, 1, 0}),
       {0, 0, 0},
       {4, 0, 0},
       true,
       (3 - 0.8660254f) / 4,
       {-0.8660254f, -0.5f, 0},
       {3 - 0.4330127f, 0.75f, 0}},
      {"sphere above the capsule's reach", &sphere, at({3, 2.01f, 0}), {0, 0, 0}, {4, 0, 0}, false, 0, {}, {}},
      {"box face", &cube, at({5, 0, 0}), {0, 0, 0}, {4, 0, 0}, true, 0.875f, {-1, 0, 0}, {4, 0, 0}},
      // Turned 45 degrees: the vertical edge's core at x -0.96 * sqrt 2, rounded by 0.04 + 0.5.
      {"turned box's edge",
       &cube,
       at({0, 0, 0}, yaw(45)),
       {-5, 0, 0},
       {5, 0, 0},
       true,
       (5 - 1.3576450f - 0.54f) / 5,
       {-1, 0, 0},
       {-1.3576450f - 0.04f, 0, 0}},
      // Coming down at x 1.3 onto the top edge (core at x 0.96, y 0.96 + the segment's 0.5): dy =
      // sqrt(0.54^2 - 0.34^2) = 0.4195236 above it.
      {"box's top edge from above",
       &cube,
       at({0, 0, 0}),
       {1.3f, 3, 0},
       {0, -3, 0},
       true,
       (3 - 1.46f - 0.4195236f) / 3,
       {0.6296296f, 0.7768956f, 0},
       {0.96f + 0.0251852f, 0.96f + 0.0310758f, 0}},
      {"landing on a floor", &floor, at({0, -0.5f, 0}), {0, 2, 0}, {0, -2, 0}, true, 0.5f, {0, 1, 0}, {0, 0, 0}},
      {"capsule passed by", &capsule, at({5, 0, 0}), {0, 0, 2}, {10, 0, 0}, false, 0, {}, {}},
      {"capsule out of reach", &capsule, at({3, 0, 0}), {0, 0, 0}, {0.99f, 0, 0}, false, 0, {}, {}},
      // Starting within a millimetre of the floor: into it is blocked at once, away or along is free.
      {"touching, moving in", &floor, at({0, -0.5f, 0}), {0, 1.0005f, 0}, {0, -0.1f, 0}, true, 0, {0, 1, 0}, {0, 0, 0}},
      {"touching, moving away", &floor, at({0, -0.5f, 0}), {0, 1.0005f, 0}, {0, 0.1f, 0}, false, 0, {}, {}},
      {"touching, moving along", &floor, at({0, -0.5f, 0}), {0, 1.0005f, 0}, {1, 0, 0}, false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapsuleHit hit;
    const SweepOutcome got = sweepUprightCapsule(a, c.from, c.motion, *c.shape, c.pose, hit);
    ASSERT_EQ(got, c.hit ? SweepOutcome::Hit : SweepOutcome::Miss);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-5f);
    expectVec(hit.normal, c.normal, 1e-5f, "normal");
    expectVec(hit.point, c.point, 1e-4f, "point");
  }
}

TEST(CapsuleSweep, LeavesOtherShapesAndPosesToTheLibrary) {
  const UprightCapsule a{0.5f, 0.5f};
  btBoxShape cube(btVector3(1, 1, 1));
  btCapsuleShape capsule(0.5f, 1);
  btCylinderShape cylinder(btVector3(0.5f, 1, 0.5f));
  const btQuaternion tilt(btVector3(1, 0, 0), btRadians(30));
  const struct {
    const char* what;
    const btCollisionShape* shape;
    btQuaternion rotation;
  } cases[] = {{"tilted box", &cube, tilt}, {"leaning capsule", &capsule, tilt}, {"cylinder", &cylinder, kUpright}};
  for (const auto& c : cases) {
    CapsuleHit hit;
    float gap;
    EXPECT_EQ(sweepUprightCapsule(a, {-5, 0, 0}, {10, 0, 0}, *c.shape, at({0, 0, 0}, c.rotation), hit),
              SweepOutcome::Unsupported)
        << c.what;
    EXPECT_FALSE(uprightCapsuleDistance(a, {-5, 0, 0}, *c.shape, at({0, 0, 0}, c.rotation), gap)) << c.what;
  }
  // A capsule lying along x, turned so that its axis stands up, is upright.
  btCapsuleShapeX lying(0.5f, 1);
  CapsuleHit hit;
  EXPECT_EQ(sweepUprightCapsule(a, {0, 0, 0}, {4, 0, 0}, lying,
                                at({3, 0, 0}, btQuaternion(btVector3(0, 0, 1), btRadians(90))), hit),
            SweepOutcome::Hit);
  EXPECT_NEAR(hit.fraction, 0.5f, 1e-5f);
}

// Random obstacles and motions: away from grazing contacts the library finds the same hits, at the
// same place give or take its millimetre of stopping distance; and no pair the exact distance calls
// apart overlaps by the library's measure.
TEST(CapsuleSweep, AgreesWithTheLibraryOnRandomPoses) {
  std::mt19937 rng(7);
  auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  LibraryContact contact;
  int compared = 0, hits = 0, overlapsSeen = 0, missesSeen = 0;
  for (int i = 0; i < 3000; ++i) {
    const UprightCapsule a{u(0.2f, 0.8f), u(0, 1.2f)};
    std::unique_ptr<btCollisionShape> shape;
    btQuaternion rotation = kUpright;
    switch (i % 3) {
      case 0:
        shape = std::make_unique<btBoxShape>(btVector3(u(0.2f, 3), u(0.2f, 3), u(0.2f, 3)));
        rotation = yaw(u(0, 360));
        if (i % 4 == 0) rotation *= btQuaternion(btVector3(1, 0, 0), btRadians(90));  // its z axis up
        break;
      case 1:
        shape = std::make_unique<btSphereShape>(u(0.1f, 1.5f));
        break;
      default:
        if (i % 2) {
          shape = std::make_unique<btCapsuleShape>(u(0.1f, 1), u(0, 3));
          rotation = yaw(u(0, 360));
        } else {
          shape = std::make_unique<btCapsuleShapeZ>(u(0.1f, 1), u(0, 3));
          rotation = btQuaternion(btVector3(1, 0, 0), btRadians(90));
        }
    }
    const btTransform pose = at({u(-2, 2), u(-2, 2), u(-2, 2)}, rotation);
    const btVector3 from = pose.getOrigin() + btVector3(u(-5, 5), u(-5, 5), u(-5, 5));
    const btVector3 target = pose.getOrigin() + btVector3(u(-3, 3), u(-3, 3), u(-3, 3));
    const btVector3 motion = (target - from) * u(0.2f, 1.5f);
    const float length = motion.length();

    float start;
    ASSERT_TRUE(uprightCapsuleDistance(a, from, *shape, pose, start));
    const float depth = contact.depth(a, from, *shape, pose);
    if (start >= 0) {
      EXPECT_LE(depth, 1e-3f) << "apart by the exact distance, overlapping by the library's: " << i;
    }
    if (start < -5e-3f) {
      EXPECT_GT(depth, 1e-3f) << "overlapping by the exact distance, not by the library's: " << i;
      ++overlapsSeen;
      continue;
    }
    if (start < 3e-3f) continue;  // the touching starts are the worked cases'

    CapsuleHit mine, theirs;
    const SweepOutcome got = sweepUprightCapsule(a, from, motion, *shape, pose, mine);
    ASSERT_NE(got, SweepOutcome::Unsupported) << i;
    const bool libraryHit = librarySweep(a, from, motion, *shape, pose, theirs);
    // Grazing: the nearest approach on the way is within a few millimetres of contact, or the hit comes
    // in at a slant where the library's millimetre short of contact is a long way along.
    float nearest = start;
    for (int s = 1; s <= 400; ++s) {
      float gap;
      uprightCapsuleDistance(a, from + motion * (float(s) / 400), *shape, pose, gap);
      nearest = std::min(nearest, gap);
    }
    if (got == SweepOutcome::Miss) {
      if (nearest > 3e-3f) {
        EXPECT_FALSE(libraryHit) << i;
        ++missesSeen;
      }
      continue;
    }
    const float approach = -mine.normal.dot(motion) / length;
    if (approach < 0.5f || mine.fraction * length > length - 3e-3f) continue;
    ++compared;
    ASSERT_TRUE(libraryHit) << i;
    ++hits;
    EXPECT_NEAR(mine.fraction * length, theirs.fraction * length, 2e-3f) << i;
    EXPECT_GT(mine.normal.dot(theirs.normal.normalized()), 0.99f) << i;
    // A face against a face or a side along a side touches over a patch, each picking a point of it:
    // the points share the contact plane, and against a sphere they are one.
    EXPECT_LT(std::abs(mine.normal.dot(mine.point - theirs.point)), 3e-3f) << i;
    if (i % 3 == 1) {
      EXPECT_LT((mine.point - theirs.point).length(), 3e-3f) << i;
    }
  }
  EXPECT_GT(compared, 500) << "too few clear hits to compare";
  EXPECT_EQ(hits, compared);
  EXPECT_GT(missesSeen, 500);
  EXPECT_GT(overlapsSeen, 50);
}
