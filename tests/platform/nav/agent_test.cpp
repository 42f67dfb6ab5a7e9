// Agents walking the mesh: paths around obstacles, unreachable targets, stopping, disabling, time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "NavFixture.h"

using nstest::addBox;
using nstest::LogCapture;
using nstest::NavWorld;

namespace {

float flatDistance(const ns::Vec3& a, const ns::Vec3& b) { return glm::length(ns::Vec2(a.x - b.x, a.z - b.z)); }

struct Agents : ::testing::Test {
  void SetUp() override {
    w.floor();
    w.wall();
  }
  NavWorld w;
};

TEST_F(Agents, WalkAroundAWallWithRemainingDistanceFallingToZero) {
  ASSERT_TRUE(w.build());
  ns::NavMeshAgent& a = w.agentAt({0, 0, -6});
  const ns::Vec3 goal{0, 0, 6};
  ASSERT_TRUE(a.setDestination(goal));
  EXPECT_TRUE(a.pathPending());
  w.tw.frames(2);
  EXPECT_TRUE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  const float start = a.remainingDistance();
  EXPECT_GT(start, 12.0f + 1.0f) << "the path must go round the wall";
  EXPECT_NEAR(start, *w.nav.pathLength(a.transform().position(), goal), 0.2f);

  float last = start;
  int rises = 0;
  for (int i = 0; i < 60 * 15 && a.remainingDistance() > 0.1f; ++i) {
    w.tw.frames(1);
    const ns::Vec3 p = a.transform().position();
    ASSERT_FALSE(std::abs(p.x) < 6.0f && std::abs(p.z) < 0.5f) << "walked through the wall at frame " << i;
    rises += a.remainingDistance() > last + 0.01f;
    last = a.remainingDistance();
    if (glm::length(a.velocity()) > 1.0f && i > 30) {
      // Turned towards its movement.
      EXPECT_GT(glm::dot(a.transform().forward(), glm::normalize(a.velocity())), 0.7f) << "frame " << i;
    }
  }
  EXPECT_LT(a.remainingDistance(), 0.1f);
  EXPECT_LT(flatDistance(a.transform().position(), goal), 0.1f);
  EXPECT_LE(rises, 3) << "remaining distance should fall steadily";
  w.tw.seconds(1);
  EXPECT_LT(glm::length(a.velocity()), 0.05f) << "an arrived agent holds still";
}

TEST_F(Agents, NoDestinationOrAPathStillSearchedIsNoDistance) {
  ASSERT_TRUE(w.build());
  ns::NavMeshAgent& a = w.agentAt({0, 0, -6});
  w.tw.frames(1);
  EXPECT_TRUE(std::isinf(a.remainingDistance())) << "no destination is not arrival";
  ASSERT_TRUE(a.setDestination({0, 0, -5}));  // one unit away, but no path yet
  ASSERT_TRUE(a.pathPending());
  EXPECT_TRUE(std::isinf(a.remainingDistance()));
  w.tw.frames(2);
  ASSERT_TRUE(a.hasPath());
  EXPECT_NEAR(a.remainingDistance(), 1.0f, 0.2f);
  a.resetPath();
  EXPECT_TRUE(std::isinf(a.remainingDistance()));
}

TEST_F(Agents, UnreachableDestinationsLeaveTheAgentStandingWithOneLogLine) {
  addBox(w.tw.world, "Roof", {15, 2.5f, 15}, {6, 5, 6});  // top at y = 5, walls too steep to climb
  ASSERT_TRUE(w.build());
  struct Case {
    const char* what;
    ns::Vec3 target;
  };
  for (const Case c : {Case{"island", {15, 5, 15}}, Case{"off the mesh", {100, 0, 100}}}) {
    ns::NavMeshAgent& a = w.agentAt({-5, 0, -5}, c.what);
    w.tw.frames(1);
    const ns::Vec3 before = a.transform().position();
    LogCapture log;
    for (int i = 0; i < 60; ++i) {
      EXPECT_FALSE(a.setDestination(c.target)) << c.what;
      w.tw.frames(1);
    }
    EXPECT_EQ(log.count("cannot reach"), 1) << c.what << ":\n" << log.text();
    EXPECT_LT(glm::distance(a.transform().position(), before), 1e-3f) << c.what;
    EXPECT_TRUE(a.pathUnreachable()) << c.what;
    EXPECT_FALSE(a.hasPath()) << c.what;
    EXPECT_GT(a.remainingDistance(), 10.0f) << c.what << ": no path is not arrival";

    // A reachable destination clears the state, and a later unreachable one is reported again.
    EXPECT_TRUE(a.setDestination({-5, 0, -8}));
    w.tw.frames(5);
    EXPECT_FALSE(a.pathUnreachable()) << c.what;
    EXPECT_FALSE(a.setDestination(c.target));
    EXPECT_EQ(log.count("cannot reach"), 2) << c.what;
    w.tw.world.destroy(a.gameObject());
    w.tw.frames(1);
  }
}

TEST_F(Agents, StopAtTheirStoppingDistance) {
  ASSERT_TRUE(w.build());
  for (float stop : {0.0f, 2.0f, 5.0f}) {
    ns::NavMeshAgent& a = w.agentAt({-12, 0, -10});
    a.stoppingDistance = stop;
    const ns::Vec3 goal{-12, 0, 10};
    ASSERT_TRUE(a.setDestination(goal));
    w.tw.seconds(12);
    EXPECT_NEAR(flatDistance(a.transform().position(), goal), stop, 0.15f) << "stop " << stop;
    EXPECT_NEAR(a.remainingDistance(), stop, 0.15f) << "stop " << stop;
    EXPECT_LT(glm::length(a.velocity()), 0.05f) << "stop " << stop;
    w.tw.world.destroy(a.gameObject());
    w.tw.frames(1);
  }
}

TEST_F(Agents, DisabledOrDestroyedAgentsLeaveTheCrowdAndDoNotMove) {
  ASSERT_TRUE(w.build());
  ns::NavMeshAgent& a = w.agentAt({-12, 0, -10});
  ASSERT_TRUE(a.setDestination({-12, 0, 10}));
  w.tw.seconds(1);
  const ns::NavAgentHandle first = a.handle();
  ASSERT_TRUE(w.nav.contains(first));
  EXPECT_EQ(w.nav.agentCount(), 1);

  a.setEnabled(false);
  EXPECT_FALSE(w.nav.contains(first));
  EXPECT_EQ(w.nav.agentCount(), 0);
  const ns::Vec3 held = a.transform().position();
  w.tw.seconds(2);
  EXPECT_EQ(a.transform().position(), held);
  EXPECT_EQ(a.velocity(), ns::Vec3(0));
  EXPECT_FALSE(a.setDestination({0, 0, -10}));

  a.setEnabled(true);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(w.nav.contains(first)) << "an old handle stays absent";
  ASSERT_TRUE(a.setDestination({-12, 0, 10}));
  w.tw.seconds(1);
  EXPECT_GT(a.transform().position().z, held.z + 1.0f);

  const ns::NavAgentHandle second = a.handle();
  w.tw.world.destroy(a.gameObject());
  w.tw.frames(1);
  EXPECT_FALSE(w.nav.contains(second));
  EXPECT_EQ(w.nav.agentCount(), 0);
}

// An agent enabled before the world had the service found none; the service takes it in on its
// first frame, and it walks as any other.
TEST(AgentAnswers, AnAgentEnabledBeforeTheServiceJoinsOnItsFirstFrame) {
  nstest::TestWorld tw;
  addBox(tw.world, "Floor", {0, -0.5f, 0}, {40, 1, 40});
  ns::GameObject& o = tw.world.createObject("Agent");
  o.transform().setPosition({-10, 0, 0});
  ns::NavMeshAgent& a = o.addComponent<ns::NavMeshAgent>();
  auto& nav = tw.world.addSystem(std::make_unique<ns::NavigationSystem>(nstest::smallTiles()));
  ASSERT_TRUE(nav.buildFromWorld(tw.world));
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_EQ(nav.agentCount(), 0);
  tw.frames(1);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_EQ(nav.agentCount(), 1);
  ASSERT_TRUE(a.setDestination({10, 0, 0}));
  tw.seconds(2);
  EXPECT_GT(o.transform().position().x, -8.0f);
}

TEST_F(Agents, TimeScaleZeroFreezesAndLongFramesAreClamped) {
  ASSERT_TRUE(w.build());
  ns::NavMeshAgent& a = w.agentAt({-12, 0, -10});
  ASSERT_TRUE(a.setDestination({-12, 0, 10}));
  w.tw.seconds(1);
  const ns::Vec3 p = a.transform().position();
  w.tw.world.time().timeScale = 0;
  w.tw.seconds(2);
  EXPECT_EQ(a.transform().position(), p);

  w.tw.world.time().timeScale = 1;
  w.tw.frames(1, 0.25f);  // one long frame counts as the crowd's longest step
  const float moved = glm::distance(a.transform().position(), p);
  EXPECT_GT(moved, 0.1f);
  EXPECT_LE(moved, a.speed * w.nav.crowdSettings().maxTimeStep + 1e-3f);
}

TEST_F(Agents, FollowSpeedChangesStopsAndOutsideMoves) {
  ASSERT_TRUE(w.build());
  ns::NavMeshAgent& a = w.agentAt({-12, 0, -10});
  ASSERT_TRUE(a.setDestination({-12, 0, 10}));
  w.tw.seconds(2);
  EXPECT_NEAR(glm::length(a.velocity()), a.speed, 0.1f);

  a.speed = 1.0f;
  w.tw.seconds(1);
  EXPECT_NEAR(glm::length(a.velocity()), 1.0f, 0.05f);

  a.isStopped = true;
  w.tw.seconds(1);
  const ns::Vec3 held = a.transform().position();
  w.tw.seconds(1);
  EXPECT_LT(glm::distance(a.transform().position(), held), 1e-3f);
  EXPECT_TRUE(a.hasPath()) << "stopping keeps the path";

  // Game code nudging the object moves the agent with it, kept on the mesh.
  a.transform().translate({0.5f, 3.0f, 0}, ns::Space::World);
  w.tw.frames(1);
  EXPECT_NEAR(a.transform().position().x, held.x + 0.5f, 0.05f);
  EXPECT_NEAR(a.transform().position().y, 0.0f, 0.25f);

  a.isStopped = false;
  ASSERT_TRUE(a.warp({10, 0, -10}));
  EXPECT_FALSE(a.hasPath());
  w.tw.frames(1);
  EXPECT_NEAR(flatDistance(a.transform().position(), {10, 0, -10}), 0.0f, 1e-3f);
}

// The agent keeps its query answers; every call game code can make between frames must see them
// follow at once, and none may survive a change.
TEST_F(Agents, KeptAnswersFollowEveryChangeWithinTheFrame) {
  ASSERT_TRUE(w.build());
  ns::NavMeshAgent& a = w.agentAt({-12, 0, -10});
  const auto answers = [&] { return std::tuple(a.hasPath(), a.pathPending(), a.remainingDistance()); };
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(answers(), std::tuple(false, false, inf)) << "before any destination";

  ASSERT_TRUE(a.setDestination({-12, 0, 10}));
  EXPECT_EQ(answers(), std::tuple(false, true, inf)) << "asked for, before the crowd's first run";
  w.tw.frames(2);
  ASSERT_TRUE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  EXPECT_NEAR(a.remainingDistance(), 20.0f, 0.2f);
  EXPECT_EQ(a.remainingDistance(), a.remainingDistance()) << "kept within the frame";

  // A new destination elsewhere drops the kept distance at once: a path is searched again.
  ASSERT_TRUE(a.setDestination({10, 0, 10}));
  EXPECT_TRUE(a.pathPending());
  EXPECT_EQ(a.remainingDistance(), inf);
  w.tw.frames(3);
  ASSERT_TRUE(a.hasPath());
  const float along = a.remainingDistance();
  EXPECT_NEAR(along, *w.nav.pathLength(a.transform().position(), {10, 0, 10}), 0.3f);

  // Stopped: the path and its distance stay, frame after frame.
  a.isStopped = true;
  w.tw.seconds(1);
  const float held = a.remainingDistance();
  w.tw.frames(5);
  EXPECT_TRUE(a.hasPath());
  EXPECT_FLOAT_EQ(a.remainingDistance(), held);
  a.isStopped = false;

  a.resetPath();
  EXPECT_EQ(answers(), std::tuple(false, false, inf)) << "after a reset in the same frame";
  ASSERT_TRUE(a.setDestination({10, 0, 10}));
  w.tw.frames(3);
  ASSERT_TRUE(std::isfinite(a.remainingDistance()));
  ASSERT_TRUE(a.warp({12, 0, -12}));
  EXPECT_EQ(answers(), std::tuple(false, false, inf)) << "after a warp in the same frame";

  // Off the mesh the distance is the straight line from wherever the object now is.
  ns::NavMeshAgent& off = w.agentAt({100, 0, 100}, "Off");
  EXPECT_FALSE(off.setDestination({0, 0, -10}));
  EXPECT_FALSE(off.hasPath());
  EXPECT_FALSE(off.pathPending());
  EXPECT_NEAR(off.remainingDistance(), glm::distance(ns::Vec3(100, 0, 100), ns::Vec3(0, 0, -10)), 1e-3f);
  off.transform().setPosition({0, 0, 100});
  EXPECT_NEAR(off.remainingDistance(), 110.0f, 1e-3f) << "follows the object, not a kept value";

  ASSERT_TRUE(a.setDestination({-12, 0, 10}));
  w.tw.frames(3);
  ASSERT_TRUE(a.hasPath());
  a.setEnabled(false);
  EXPECT_EQ(answers(), std::tuple(false, false, inf)) << "a disabled agent";
}

// The distance kept for an agent asked every frame (measured at the end of a crowd run, and on the
// frames between from the path that run left) is, to the bit, what an agent asked only now and then
// measures from the crowd when asked; the braking that reads the kept path moves it the same too.
// Two worlds run each chase through a slalom (so paths have more corners than the crowd looks
// ahead to, and a tail beyond them), one asking every frame: a target moved every tenth frame with
// a stop and a nudge by game code; game code pushing the object every frame (as a zombie's walk
// does) to a stopping distance; a destination slid within its polygon every frame while braking.
TEST(AgentAnswers, KeptDistancesEqualThoseMeasuredWhenAsked) {
  struct Chase {
    const char* what;
    std::function<void(ns::NavMeshAgent&, int)> frame;
  };
  const std::vector<Chase> chases = {
      {"moving target",
       [](ns::NavMeshAgent& a, int f) {
         if (f % 10 == 0) a.setDestination({8 * std::sin(float(f) / 60.0f), 0, 9});
         if (f == 200) a.isStopped = true;
         if (f == 230) a.isStopped = false;
         if (f == 300) a.transform().translate({0.3f, 0, 0}, ns::Space::World);
       }},
      {"pushed every frame",
       [](ns::NavMeshAgent& a, int f) {
         if (f == 0) {
           a.stoppingDistance = 1.5f;
           a.setDestination({-12, 0, 9});
         }
         a.transform().translate({0, 0, 0.02f});
       }},
      {"destination sliding while braking",
       [](ns::NavMeshAgent& a, int f) {
         if (f == 0) a.stoppingDistance = 12.0f;  // brakes while the path still has a tail
         a.setDestination({-12 + 0.002f * float(f % 50), 0, 9});
       }},
  };
  constexpr int kFrames = 60 * 8;
  for (const Chase& chase : chases) {
    const auto run = [&](bool everyFrame) {
      NavWorld w;
      w.floor();
      w.wall();
      addBox(w.tw.world, "SlalomA", {-14, 1, -6}, {12, 2, 1});
      addBox(w.tw.world, "SlalomB", {-8, 1, -2}, {12, 2, 1});
      addBox(w.tw.world, "SlalomC", {-14, 1, 4}, {12, 2, 1});
      EXPECT_TRUE(w.build());
      ns::NavMeshAgent& a = w.agentAt({-12, 0, -10});
      std::vector<std::tuple<float, float, float, float>> seen;  // distance and place
      for (int f = 0; f < kFrames; ++f) {
        chase.frame(a, f);
        const float d = everyFrame || f % 7 == 0 ? a.remainingDistance() : 0.0f;
        const ns::Vec3 p = a.transform().position();
        if (f % 7 == 0) seen.emplace_back(d, p.x, p.y, p.z);
        w.tw.frames(1);
      }
      return seen;
    };
    const auto asked = run(true), now = run(false);
    ASSERT_EQ(asked.size(), now.size());
    int finite = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
      ASSERT_EQ(asked[i], now[i]) << chase.what << ", frame " << i * 7;
      finite += std::isfinite(std::get<0>(now[i])) ? 1 : 0;
    }
    EXPECT_GT(finite, int(asked.size()) / 2) << chase.what;
  }
}

// A path kept for an agent between crowd runs belongs to that agent in that crowd: an agent taking
// a freed slot, or the same agent once the crowd is rebuilt, measures afresh.
TEST(AgentAnswers, AKeptPathGoesWithItsAgentAndItsCrowd) {
  NavWorld w;
  w.floor();
  ASSERT_TRUE(w.build());
  const float inf = std::numeric_limits<float>::infinity();
  ns::NavMeshAgent& first = w.agentAt({-12, 0, -10}, "First");
  ASSERT_TRUE(first.setDestination({-12, 0, 10}));
  for (int f = 0; f < 4; ++f) {  // asked every frame: its path is kept between runs
    first.remainingDistance();
    w.tw.frames(1);
  }
  ASSERT_NEAR(first.remainingDistance(), 20.0f, 0.5f);
  w.tw.world.destroy(first.gameObject());
  w.tw.frames(1);

  ns::NavMeshAgent& second = w.agentAt({10, 0, 10}, "Second");  // takes the freed slot
  w.tw.frames(1);
  EXPECT_EQ(second.remainingDistance(), inf) << "no destination yet";
  w.tw.frames(1);
  EXPECT_EQ(second.remainingDistance(), inf) << "still none on the frame after a crowd run";
  ASSERT_TRUE(second.setDestination({10, 0, 4}));
  for (int f = 0; f < 3; ++f) {
    second.remainingDistance();
    w.tw.frames(1);
  }
  ASSERT_TRUE(second.hasPath());
  EXPECT_NEAR(second.remainingDistance(), *w.nav.pathLength(second.transform().position(), {10, 0, 4}), 0.2f);

  w.nav.setCrowdSettings(w.nav.crowdSettings());  // a rebuilt crowd searches every path again
  EXPECT_EQ(second.remainingDistance(), inf);
  w.tw.frames(1);
  EXPECT_EQ(second.remainingDistance(), inf) << "the search's first run has not walked yet";
  w.tw.frames(2);
  EXPECT_NEAR(second.remainingDistance(), *w.nav.pathLength(second.transform().position(), {10, 0, 4}), 0.2f);
}

}  // namespace

namespace {

// Zombies ask for the player's position every frame; the request budget must not starve them.
TEST(Crowds, ManyAgentsChasingAMovingTargetEveryFrameAllCloseIn) {
  NavWorld w;
  w.floor();
  ASSERT_TRUE(w.build());
  std::vector<ns::NavMeshAgent*> zombies;
  for (int i = 0; i < 60; ++i) {
    const float a = float(i) * 0.1047f;
    zombies.push_back(&w.agentAt({16 * std::cos(a), 0, 16 * std::sin(a)}));
    zombies.back()->stoppingDistance = 1.0f;
  }
  ns::Vec3 player{0, 0, 0};
  for (int f = 0; f < 60 * 12; ++f) {
    player.x = 3.0f * std::sin(float(f) / 120.0f);  // walks to and fro
    for (auto* z : zombies) z->setDestination(player);
    w.tw.frames(1);
  }
  // 60 jostling agents of radius 0.5 trail the moving target in a disc of about 7 units; one that
  // was starved of path requests would still stand near its start, 16 units out.
  std::vector<float> d;
  for (auto* z : zombies) d.push_back(flatDistance(z->transform().position(), player));
  std::sort(d.begin(), d.end());
  EXPECT_LT(d.back(), 9.0f) << "an agent was left behind";
  EXPECT_LT(d[d.size() / 2], 5.0f) << "the crowd should have gathered round the target";
  // Gathered, they stand apart: no two bodies (0.5 in radius) sink into each other by a tenth.
  float closest = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < zombies.size(); ++i)
    for (std::size_t j = i + 1; j < zombies.size(); ++j)
      closest = std::min(closest, flatDistance(zombies[i]->transform().position(), zombies[j]->transform().position()));
  EXPECT_GT(closest, 0.9f);
}

// Two agents whose ways cross (head-on along one line, or at a right angle through one point) with
// the game's crowd settings: each steers round the other, neither stops nor walks through the other,
// and both arrive about as soon as alone (8 s for the 20 units at 3.5 a second).
TEST(Crowds, AgentsWhoseWaysCrossSteerRoundEachOtherAndBothArrive) {
  struct Case {
    const char* name;
    ns::Vec3 fromA, toA, fromB, toB;
  };
  const Case cases[] = {
      {"head-on", {-10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {-10, 0, 0}},
      {"crossing", {-10, 0, 0}, {10, 0, 0}, {0, 0, -10}, {0, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavWorld w;
    w.floor();
    ASSERT_TRUE(w.build());
    ns::NavMeshAgent& a = w.agentAt(c.fromA, "A");
    ns::NavMeshAgent& b = w.agentAt(c.fromB, "B");
    for (ns::NavMeshAgent* x : {&a, &b}) x->stoppingDistance = 0.2f;
    ASSERT_TRUE(a.setDestination(c.toA));
    ASSERT_TRUE(b.setDestination(c.toB));
    float closest = std::numeric_limits<float>::max();
    int arrived = -1;
    for (int f = 0; f < 60 * 14 && arrived < 0; ++f) {
      w.tw.frames(1);
      closest = std::min(closest, flatDistance(a.transform().position(), b.transform().position()));
      if (flatDistance(a.transform().position(), c.toA) < 0.3f && flatDistance(b.transform().position(), c.toB) < 0.3f)
        arrived = f;
    }
    EXPECT_GT(closest, 0.9f) << "the two bodies (0.5 in radius) must not sink into each other";
    ASSERT_GE(arrived, 0) << "both should have arrived";
    EXPECT_LT(arrived, 60 * 10) << "steering round the other should cost a couple of seconds at most";
  }
}

}  // namespace
