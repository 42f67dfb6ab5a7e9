// The world's conventions: left-handed, Y up, Euler Z then X then Y; random ranges.
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "support/TestWorld.h"

namespace {

void expectNear(ns::Vec3 a, ns::Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Conventions, EulerAnglesTurnTheAxesAsTheWorldExpects) {
  struct Case {
    ns::Vec3 euler;
    ns::Vec3 forward;
    ns::Vec3 right;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // positive yaw turns right, seen from above clockwise
      {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}},  // positive pitch turns the nose down
      {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}},   // roll keeps forward
      {{0, -90, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  nstest::TestWorld tw;
  auto& o = tw.world.createObject("o");
  for (const Case& c : cases) {
    o.transform().setEulerAngles(c.euler);
    expectNear(o.transform().forward(), c.forward);
    expectNear(o.transform().right(), c.right);
  }
}

TEST(Conventions, EulerAnglesReadBackInZeroTo360AndRoundTrip) {
  const ns::Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {350, 725, 0}, {45, 180, 10}, {80, 300, 200}};
  for (const ns::Vec3& e : cases) {
    const ns::Quat q = ns::quatFromEuler(e);
    const ns::Vec3 back = ns::eulerFromQuat(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0);
      EXPECT_LT(back[i], 360);
    }
    const ns::Quat again = ns::quatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(q, again)), 1, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
  // Z first, then X, then Y: yaw 90 and pitch 30 aim right and down.
  const ns::Vec3 f = ns::quatFromEuler({30, 90, 0}) * ns::Vec3(0, 0, 1);
  expectNear(f, {std::cos(glm::radians(30.f)), -0.5f, 0});
}

TEST(Conventions, RightIsForwardTurnedAQuarterAndLookAtAims) {
  nstest::TestWorld tw;
  auto& o = tw.world.createObject("o");
  o.transform().setPosition({1, 0, 1});
  o.transform().lookAt({4, 0, 5});
  const ns::Vec3 f = o.transform().forward();
  expectNear(f, glm::normalize(ns::Vec3(3, 0, 4)));
  expectNear(o.transform().right(), {f.z, 0, -f.x});
  auto& child = tw.world.createObject("c", &o);
  child.transform().setLocalPosition({0, 0, 2});
  expectNear(child.transform().position(), ns::Vec3(1, 0, 1) + 2.0f * f);
  child.setParent(nullptr);
  expectNear(child.transform().position(), ns::Vec3(1, 0, 1) + 2.0f * f);  // keeps its world pose
}

// World poses are cached; every way a pose can change above a transform must reach it, however often
// it was read in between.
// A transform's reach bounds how far any descendant's origin can be from its own, in its own frame:
// |local position| + (largest scale) * reach, summed up the chain, worked out by hand below.
TEST(Conventions, ReachBoundsEveryDescendantAndOnlyWidens) {
  nstest::TestWorld tw;
  auto& top = tw.world.createObject("top");
  auto& mid = tw.world.createObject("mid", &top);
  auto& leaf = tw.world.createObject("leaf", &mid);
  mid.transform().setLocalPosition({3, 4, 0});  // 5 from the top
  mid.transform().setLocalScale({1, 2, 1});     // what lies below mid counts twice over
  leaf.transform().setLocalPosition({0, 0, 2});
  EXPECT_FLOAT_EQ(leaf.transform().reach(), 0);
  EXPECT_FLOAT_EQ(mid.transform().reach(), 2);
  EXPECT_FLOAT_EQ(top.transform().reach(), 9);  // 5 + 2 * 2
  EXPECT_LE(glm::length(leaf.transform().position() - top.transform().position()), top.transform().reach());

  leaf.transform().setLocalPosition({0, 0, 1});  // nearer: the bound stays
  mid.transform().setLocalEulerAngles({0, 90, 40});
  EXPECT_FLOAT_EQ(top.transform().reach(), 9);
  leaf.transform().setLocalPosition({0, 0, 4});
  EXPECT_FLOAT_EQ(top.transform().reach(), 13);  // 5 + 2 * 4

  // A child that joins widens every ancestor; a copy works its reach out afresh.
  auto& far = tw.world.createObject("far");
  far.transform().setLocalPosition({0, 20, 0});
  far.setParent(&leaf, false);
  EXPECT_FLOAT_EQ(mid.transform().reach(), 24);  // 4 + 20
  EXPECT_FLOAT_EQ(top.transform().reach(), 53);  // 5 + 2 * 24
  leaf.transform().setLocalPosition({0, 0, 1});
  const ns::GameObject& copy = tw.world.instantiate(top);
  EXPECT_FLOAT_EQ(copy.transform().reach(), 47);  // 5 + 2 * (1 + 20)
  EXPECT_LE(glm::length(far.transform().position() - top.transform().position()), top.transform().reach());

  // A watched transform's widening counts as a watched change; only a watched chain's scales and
  // parents count as structure changes.
  top.transform().watch();
  (void)top.transform().position();
  const auto watched = tw.world.watchedPoseChanges(), structure = tw.world.structureChanges();
  leaf.transform().setLocalPosition({0, 0, 30});
  EXPECT_EQ(tw.world.watchedPoseChanges(), watched + 1);
  EXPECT_FLOAT_EQ(top.transform().reach(), 105);  // 5 + 2 * (30 + 20)
  far.transform().setLocalScale({3, 3, 3});
  EXPECT_EQ(tw.world.structureChanges(), structure);
  far.transform().watchStructure();
  far.transform().setLocalScale({3, 3, 3});  // the same scale
  EXPECT_EQ(tw.world.structureChanges(), structure);
  far.transform().setLocalScale({1, 1, 1});
  far.setParent(&mid);
  EXPECT_EQ(tw.world.structureChanges(), structure + 2);
}

TEST(Conventions, WorldPosesFollowEveryChangeAboveThem) {
  nstest::TestWorld tw;
  auto& top = tw.world.createObject("top");
  auto& mid = tw.world.createObject("mid", &top);
  auto& leaf = tw.world.createObject("leaf", &mid);
  mid.transform().setLocalPosition({0, 1, 0});
  leaf.transform().setLocalPosition({0, 0, 1});
  expectNear(leaf.transform().position(), {0, 1, 1});
  top.transform().setLocalPosition({5, 0, 0});
  expectNear(mid.transform().position(), {5, 1, 0});  // the middle read first: the leaf is still stale
  top.transform().setLocalPosition({6, 0, 0});
  top.transform().setLocalScale({2, 2, 2});
  expectNear(leaf.transform().position(), {6, 2, 2});
  expectNear(leaf.transform().lossyScale(), {2, 2, 2});

  leaf.setParent(nullptr, false);  // keeps its local pose, now from the world's origin
  expectNear(leaf.transform().position(), {0, 0, 1});

  // A detached tree read on its own, then adopted: its pose composes its new parent's.
  auto tree = tw.world.createDetached("tree");
  auto branch = tw.world.createDetached("branch");
  ns::GameObject& b = *branch;
  b.transform().setLocalPosition({1, 0, 0});
  expectNear(b.transform().position(), {1, 0, 0});
  tree->transform().setLocalPosition({0, 0, 3});
  expectNear(tree->transform().position(), {0, 0, 3});
  tree->adoptDetached(std::move(branch));
  expectNear(b.transform().position(), {1, 0, 3});

  // Siblings read at different times, and a child read under a new parent: each follows every later
  // change above it, whichever of them was read since.
  auto& hub = tw.world.createObject("hub");
  auto& read = tw.world.createObject("read", &hub);
  auto& unread = tw.world.createObject("unread", &hub);
  read.transform().setLocalPosition({1, 0, 0});
  unread.transform().setLocalPosition({0, 1, 0});
  expectNear(read.transform().position(), {1, 0, 0});
  hub.transform().setLocalPosition({0, 0, 2});
  expectNear(hub.transform().position(), {0, 0, 2});  // the parent read, neither child
  hub.transform().setLocalPosition({0, 0, 4});
  expectNear(unread.transform().position(), {0, 1, 4});
  hub.transform().setLocalPosition({0, 0, 6});
  expectNear(read.transform().position(), {1, 0, 6});
  expectNear(unread.transform().position(), {0, 1, 6});
  read.setParent(&top, false);
  expectNear(read.transform().position(), {8, 0, 0});  // top at (6, 0, 0) scaled 2: local (1, 0, 0) doubled
  top.transform().setLocalPosition({0, 0, 0});
  expectNear(read.transform().position(), {2, 0, 0});

  // A parent keeps up to two read children by address and visits every child past that: four read
  // children, one of them taken away and read again elsewhere, all follow the next move.
  auto& crowd = tw.world.createObject("crowd");
  std::vector<ns::GameObject*> kids;
  for (int i = 0; i < 4; ++i) {
    kids.push_back(&tw.world.createObject("kid", &crowd));
    kids.back()->transform().setLocalPosition({static_cast<float>(i), 0, 0});
  }
  for (int round = 0; round < 3; ++round) {
    const float x = 10.0f * static_cast<float>(round);
    crowd.transform().setLocalPosition({x, 0, 0});
    for (std::size_t i = 0; i < kids.size(); ++i)
      expectNear(kids[i]->transform().position(), {x + static_cast<float>(i), 0, 0});
    if (round == 0) {
      kids[0]->setParent(&hub, false);  // read under the crowd, then under the hub
      expectNear(kids[0]->transform().position(), {0, 0, 6});
      kids.erase(kids.begin());
      for (std::size_t i = 0; i < kids.size(); ++i) kids[i]->transform().setLocalPosition({static_cast<float>(i), 0, 0});
    }
  }
  hub.transform().setLocalPosition({0, 0, 8});
  expectNear(crowd.transform().position(), {20, 0, 0});
  expectNear(hub.find("kid")->transform().position(), {0, 0, 8});
  // A read child destroyed is forgotten by its parent (the sanitizer build sees any later visit).
  tw.world.destroy(*hub.find("kid"));
  tw.frames(1);
  hub.transform().setLocalPosition({0, 0, 9});
  expectNear(hub.transform().position(), {0, 0, 9});
}

// A watcher that read every watched pose knows none changed while the count holds: every change
// above a watched transform that was read since its last change counts, and nothing else does.
TEST(Conventions, WatchedPoseChangesCountEveryChangeAfterARead) {
  nstest::TestWorld tw;
  auto& top = tw.world.createObject("top");
  auto& leaf = tw.world.createObject("leaf", &top);
  auto& other = tw.world.createObject("other");
  leaf.transform().watch();
  (void)leaf.transform().worldPose();
  const std::uint64_t start = tw.world.watchedPoseChanges();
  other.transform().setLocalPosition({1, 0, 0});
  top.transform().setLocalScale({2, 2, 2});  // not watched itself, but above the leaf
  EXPECT_EQ(tw.world.watchedPoseChanges(), start + 1);
  top.transform().setLocalPosition({0, 1, 0});  // the leaf was not read since: it is stale already
  leaf.transform().setLocalRotation(ns::quatFromEuler({0, 90, 0}));
  EXPECT_EQ(tw.world.watchedPoseChanges(), start + 1);
  expectNear(leaf.transform().position(), {0, 1, 0});
  leaf.setParent(nullptr);
  EXPECT_EQ(tw.world.watchedPoseChanges(), start + 2);
  (void)leaf.transform().worldPose();
  leaf.transform().setLocalPosition({0, 0, 1});
  EXPECT_EQ(tw.world.watchedPoseChanges(), start + 3);
}

// A peeked position is the pose's, worked out by hand here (a quarter turn about Y takes (x, y, z)
// to (z, y, -x)), whichever of the chain is current; the stale poses it passes stay stale.
TEST(Conventions, PeekedPositionsMatchThePoseAndLeaveItStale) {
  nstest::TestWorld tw;
  auto& top = tw.world.createObject("top");
  auto& mid = tw.world.createObject("mid", &top);
  auto& leaf = tw.world.createObject("leaf", &mid);
  const ns::Quat quarter = ns::quatFromEuler({0, 90, 0});
  top.transform().setLocalPosition({0, 0, 2});
  top.transform().setLocalRotation(quarter);
  top.transform().setLocalScale({2, 2, 2});
  mid.transform().setLocalPosition({1, 0, 0});
  mid.transform().setLocalRotation(quarter);
  mid.transform().setLocalScale({1, 3, 1});
  leaf.transform().setLocalPosition({0, 1, 1});
  // leaf (0,1,1) -> mid's scale (0,3,1) -> turned (1,3,0) -> + (1,0,0) = (2,3,0) in top's frame;
  // top's scale (4,6,0) -> turned (0,6,-4) -> + (0,0,2) = (0,6,-2).
  const ns::Vec3 expected(0, 6, -2);
  expectNear(leaf.transform().peekPosition(), expected);  // the whole chain stale, up to the root
  expectNear(top.transform().position(), {0, 0, 2});
  expectNear(leaf.transform().peekPosition(), expected);  // from the current top
  expectNear(mid.transform().peekPosition(), {0, 0, 0});
  expectNear(leaf.transform().position(), expected);
  expectNear(leaf.transform().peekPosition(), expected);  // all current

  // Left stale: the watched leaf, read, counts the top's next move; peeked since, not the one after.
  leaf.transform().watch();
  (void)leaf.transform().worldPose();
  const std::uint64_t start = tw.world.watchedPoseChanges();
  top.transform().setLocalPosition({0, 0, 3});
  EXPECT_EQ(tw.world.watchedPoseChanges(), start + 1);
  expectNear(leaf.transform().peekPosition(), expected + ns::Vec3(0, 0, 1));
  top.transform().setLocalPosition({0, 0, 4});
  EXPECT_EQ(tw.world.watchedPoseChanges(), start + 1);
  expectNear(leaf.transform().position(), expected + ns::Vec3(0, 0, 2));
}

TEST(Conventions, InterpolationClampsAndMoveTowardsNeverOvershoots) {
  EXPECT_FLOAT_EQ(ns::lerpClamped(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(ns::lerpClamped(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(ns::moveTowards(0, 1, 5), 1);
  EXPECT_FLOAT_EQ(ns::moveTowards(0, -1, 0.25f), -0.25f);
  float v = 0, x = 0;
  for (int i = 0; i < 600; ++i) x = ns::smoothDamp(x, 1, v, 0.3f, 1 / 60.f);
  EXPECT_NEAR(x, 1, 1e-3);
  EXPECT_LE(x, 1);
}

TEST(RandomNumbers, RangesMatchTheConventions) {
  ns::Random r(7);
  bool sawLow = false;
  for (int i = 0; i < 10000; ++i) {
    const int n = r.range(2, 5);
    EXPECT_GE(n, 2);
    EXPECT_LT(n, 5) << "the upper bound of an integer range is excluded";
    sawLow |= n == 2;
    const float f = r.range(-1.0f, 1.0f);
    EXPECT_GE(f, -1);
    EXPECT_LE(f, 1);
  }
  EXPECT_TRUE(sawLow);
  EXPECT_EQ(r.range(3, 3), 3);
  ns::Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.value(), b.value()) << "one seed, one sequence";
}

}  // namespace
