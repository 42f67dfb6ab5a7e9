// The crowd at its own rate: objects moving every frame between its runs, game code's moves of them
// followed whenever they come, and what the rate setting means at its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "NavFixture.h"

using nstest::NavWorld;

namespace {

float flatDistance(const ns::Vec3& a, const ns::Vec3& b) { return glm::length(ns::Vec2(a.x - b.x, a.z - b.z)); }

// A floor with the wall across the middle, the crowd at `rate` updates a second.
struct RateWorld {
  explicit RateWorld(float rate) {
    w.floor();
    w.wall();
    ns::CrowdSettings s = w.nav.crowdSettings();
    s.updateRate = rate;
    w.nav.setCrowdSettings(s);
  }
  NavWorld w;
};

// One agent's walk, frame by frame.
struct Walk {
  std::vector<ns::Vec3> at;
  std::vector<float> remaining;
  std::vector<ns::Vec3> velocity;
  std::vector<float> yaw;  // degrees
  int arrivedAt = -1;      // first frame within 0.05 of its stopping distance
};

Walk walk(float rate, const ns::Vec3& from, const ns::Vec3& to, float stop, int frames) {
  RateWorld r(rate);
  EXPECT_TRUE(r.w.build());
  ns::NavMeshAgent& a = r.w.agentAt(from);
  a.stoppingDistance = stop;
  EXPECT_TRUE(a.setDestination(to));
  Walk out;
  for (int f = 0; f < frames; ++f) {
    r.w.tw.frames(1);
    const ns::Vec3 fwd = a.transform().forward();
    out.at.push_back(a.transform().position());
    out.remaining.push_back(a.remainingDistance());
    out.velocity.push_back(a.velocity());
    out.yaw.push_back(glm::degrees(std::atan2(fwd.x, fwd.z)));
    if (out.arrivedAt < 0 && a.remainingDistance() <= stop + 0.05f) out.arrivedAt = f;
  }
  return out;
}

float yawStep(float a, float b) { return std::abs(std::remainder(b - a, 360.0f)); }

// Round the wall and back the way it faced: every frame the object moves on, no frame's step is far
// from the speed's, the remaining distance falls every frame, the yaw turns a little every frame,
// and the walk ends where and when the crowd run every frame ends it.
TEST(CrowdRate, BetweenRunsObjectsMoveEveryFrameAndArriveWhereTheyDidEveryFrame) {
  const ns::Vec3 from{2, 0, -6}, to{-2, 0, 6};
  const int frames = 60 * 12;
  const Walk every = walk(0, from, to, 1.5f, frames);
  ASSERT_GT(every.arrivedAt, 0);
  for (float rate : {30.0f, 20.0f}) {
    const Walk w = walk(rate, from, to, 1.5f, frames);
    ASSERT_GT(w.arrivedAt, 0) << rate;
    EXPECT_NEAR(w.arrivedAt, every.arrivedAt, 20) << rate << " Hz: arrives about when it did";
    EXPECT_LT(flatDistance(w.at.back(), every.at.back()), 0.1f) << rate << " Hz: and where it did";
    // No frame's step is longer than the top speed's and the most a steering turn can change the
    // velocity (the crowd applies it from its last run), none much shorter.
    const ns::CrowdSettings s;
    const float speed = 3.5f / 60.0f, turnChange = 8.0f * float(s.steeringEvery) / rate / 60.0f;
    int cruising = 0;
    for (int f = 1; f < w.arrivedAt; ++f) {
      const float step = flatDistance(w.at[f - 1], w.at[f]);
      const bool cruise = glm::length(w.velocity[f]) > 3.4f && glm::length(w.velocity[f - 1]) > 3.4f;
      if (cruise) {
        ++cruising;
        EXPECT_GT(step, 0.75f * speed) << rate << " Hz, frame " << f << ": stalled";
        EXPECT_LT(step, 1.05f * (speed + turnChange)) << rate << " Hz, frame " << f << ": jumped";
      }
      if (f > 20) {
        EXPECT_GT(step, 0.0f) << rate << " Hz, frame " << f << ": stood still";
        EXPECT_LT(w.remaining[f], w.remaining[f - 1] + 0.02f) << rate << " Hz, frame " << f;
      }
      EXPECT_LE(yawStep(w.yaw[f - 1], w.yaw[f]), 120.0f / 60.0f + 0.01f) << rate << " Hz, frame " << f;
    }
    EXPECT_GT(cruising, 60) << rate << " Hz";
    // The turn from facing +z to heading round the wall and back is spread over frames, not runs.
    int turning = 0, stillBetween = 0;
    for (int f = 1; f + 1 < w.arrivedAt; ++f) {
      if (yawStep(w.yaw[f - 1], w.yaw[f]) > 0.5f) {
        ++turning;
        stillBetween += yawStep(w.yaw[f], w.yaw[f + 1]) < 1e-3f;
      }
    }
    EXPECT_GT(turning, 20) << rate << " Hz";
    EXPECT_LT(stillBetween, turning / 4) << rate << " Hz: the yaw turned only on the crowd's runs";
    EXPECT_LT(w.remaining.back(), 1.5f + 0.1f) << rate << " Hz";
    EXPECT_LT(glm::length(w.velocity.back()), 0.05f) << rate << " Hz: arrived and holds still";
  }
}

// Game code moving the object (a knock-back, a teleport, its parent carried off) is followed on
// whichever frame it comes, a crowd run or not, and the walk goes on from there.
TEST(CrowdRate, GameCodeMovesAreFollowedOnEveryFrame) {
  struct Case {
    const char* what;
    ns::Vec3 move;
    bool moveParent;
    float drift;  // how far across it may walk in half a second, heading for the goal from there
  };
  for (const Case c : {Case{"knock-back", {0.6f, 0.8f, 0}, false, 0.3f}, Case{"teleport", {6, 0, 0}, false, 1.0f},
                       Case{"parent moved", {0.6f, 0, 0}, true, 0.3f}}) {
    for (int phase = 0; phase < 2; ++phase) {
      RateWorld r(30);
      ASSERT_TRUE(r.w.build());
      ns::GameObject& holder = r.w.tw.world.createObject("Holder");
      ns::NavMeshAgent& a = r.w.agentAt({-12, 0, -10});
      a.gameObject().setParent(&holder, true);
      const ns::Vec3 goal{-12, 0, 10};
      ASSERT_TRUE(a.setDestination(goal));
      r.w.tw.frames(60 + phase);
      const ns::Vec3 before = a.transform().position();
      if (c.moveParent)
        holder.transform().translate(c.move, ns::Space::World);
      else
        a.transform().translate(c.move, ns::Space::World);
      r.w.tw.frames(1);
      const ns::Vec3 after = a.transform().position();
      const std::string at = std::string(c.what) + ", phase " + std::to_string(phase);
      EXPECT_NEAR(after.x, before.x + c.move.x, 0.05f) << at;
      EXPECT_NEAR(after.y, before.y, 0.05f) << at << ": kept at the mesh's height";
      EXPECT_LT(after.z, before.z + 0.2f) << at;
      // The agent walks on from where it was put, and reaches its destination from there.
      r.w.tw.frames(30);
      EXPECT_NEAR(a.transform().position().x, before.x + c.move.x, c.drift) << at << ": went back where it was";
      EXPECT_GT(a.transform().position().z, before.z + 1.0f) << at << ": walks on";
      r.w.tw.seconds(10);
      EXPECT_LT(flatDistance(a.transform().position(), goal), 0.1f) << at;
      EXPECT_LT(a.remainingDistance(), 0.1f) << at;
    }
  }
}

// Frames on which the agent's velocity changed while it speeds up from standing: the crowd's runs.
int velocityChanges(float rate, float dt) {
  RateWorld r(rate);
  ns::CrowdSettings s = r.w.nav.crowdSettings();
  s.steeringEvery = 1;  // every run steers, so every run changes the velocity
  r.w.nav.setCrowdSettings(s);
  EXPECT_TRUE(r.w.build());
  ns::NavMeshAgent& a = r.w.agentAt({-12, 0, -10});
  a.acceleration = 1;  // 3.5 s to top speed: every frame of the count is speeding up
  EXPECT_TRUE(a.setDestination({-12, 0, 10}));
  r.w.tw.frames(3, dt);
  int changes = 0;
  ns::Vec3 last = a.velocity();
  for (int f = 0; f < 60; ++f) {
    r.w.tw.frames(1, dt);
    changes += a.velocity() != last;
    last = a.velocity();
  }
  return changes;
}

TEST(CrowdRate, TheRateSettingAndItsEdges) {
  struct Case {
    float rate;
    float dt;
    int runs;  // of 60 frames
    const char* what;
  };
  for (const Case c : {Case{0, 1 / 60.0f, 60, "0 runs every frame"}, Case{-5, 1 / 60.0f, 60, "negative: every frame"},
                       Case{30, 1 / 60.0f, 30, "30 Hz at 60 frames a second: every other frame"},
                       Case{20, 1 / 60.0f, 20, "20 Hz: every third frame"},
                       Case{120, 1 / 60.0f, 60, "faster than the frames: every frame"},
                       Case{30, 1 / 25.0f, 60, "frames longer than the interval: every frame"},
                       Case{2, 1 / 60.0f, 10, "slower than the longest step: every longest step (0.1 s)"}}) {
    EXPECT_NEAR(velocityChanges(c.rate, c.dt), c.runs, 1) << c.what;
  }
}

// The missions' case: zombies translate themselves forward every frame while their agents walk them.
TEST(CrowdRate, AnObjectPushedEveryFrameWalksAsWithTheCrowdEveryFrame) {
  std::vector<ns::Vec3> ends;
  for (float rate : {0.0f, 30.0f}) {
    RateWorld r(rate);
    ASSERT_TRUE(r.w.build());
    ns::NavMeshAgent& a = r.w.agentAt({-12, 0, -10});
    a.speed = 1.2f;
    a.stoppingDistance = 1.5f;
    ASSERT_TRUE(a.setDestination({-12, 0, 10}));
    for (int f = 0; f < 60 * 6; ++f) {
      a.transform().translate({0, 0, 0.6f / 60.0f});  // forward, as a running zombie does
      r.w.tw.frames(1);
    }
    ends.push_back(a.transform().position());
  }
  EXPECT_LT(flatDistance(ends[0], ends[1]), 0.15f);
  EXPECT_GT(ends[1].z, -10 + 6 * 1.2f + 1.0f) << "the pushes add to the walk";
}

}  // namespace
