// Armed vehicles on a flat navigation mesh: the waypoint collection and its order, the loop driven
// with its once-a-second checks, a container without waypoints, the turning gun's flashes, and a
// rider shot off a moving vehicle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "enemies/AiGun.h"
#include "enemies/CarBehaviour.h"
#include "enemies/CarWayPointsContainer.h"
#include "enemies/ZombieBehaviour.h"
#include "frontend/Disableit.h"
#include "missions/GameController.h"
#include "missions/LevelDetails.h"
#include "missions/WaveInfo.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "support/TestWorld.h"

namespace {

// Builds small worlds by hand and steps them through simulated time to check how a vehicle follows
// its waypoints, when a gun flashes and how a rider's death reaches the level's count. Road
// supplies the mesh, the player and an inactive loop object. The waypoint tests fill in the
// container first, then activate the loop. The vehicle tests create the car after that, so it
// starts with a container that is already set up. Results are read from public state such as the
// waypoint index, the agent's destination and the kill count.
ns::NavGeometry floor(float half) {
  ns::NavGeometry g;
  g.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  // Both triangles run counter-clockwise seen from above, so their right-hand normals point up.
  // For 0, 2, 1 with half = 30, the y of (v2 - v0) x (v1 - v0) is 60 * 60 = 3600, which is
  // positive.
  g.indices = {0, 2, 1, 0, 3, 2};
  return g;
}

struct Road {
  nstest::TestWorld tw;
  // Members initialise in declaration order: world refers into tw, and loop is created through
  // world, so these three must keep this sequence.
  ns::World& world = tw.world;
  ns::GameObject& loop = world.createObject("Loop");
  CarWayPointsContainer* container = nullptr;

  Road() {
    auto& nav = world.addSystem(std::make_unique<ns::NavigationSystem>());
    EXPECT_TRUE(nav.build(floor(30), nav.buildSettings()));
    world.createObject("Player").setTag("Player");
    // Kept inactive so that a test can set searchTag or actors before activation runs the
    // container's hooks.
    loop.setActive(false);
    container = &loop.addComponent<CarWayPointsContainer>();
  }
  ns::GameObject& waypoint(const char* name, ns::Vec3 at, ns::GameObject* parent = nullptr,
                           const char* tag = "Waypoint") {
    ns::GameObject& w = world.createObject(name, parent ? parent : &loop);
    w.setTag(tag);
    // Set after parenting and in world space, so a nested waypoint's coordinates are not relative
    // to its parent.
    w.transform().setPosition(at);
    return w;
  }
  /// A vehicle at `at` that drives the loop at `speed` units/s.
  CarBehaviour& vehicle(ns::Vec3 at, float speed = 8) {
    ns::GameObject& car = world.createObject("Car");
    // Stays inactive until the agent's values and the container are in place.
    car.setActive(false);
    car.setTag("AiCar");
    car.transform().setPosition(at);
    auto& agent = car.addComponent<ns::NavMeshAgent>();
    agent.speed = speed;
    agent.acceleration = 20;
    agent.radius = 1;
    auto& drive = car.addComponent<CarBehaviour>();
    drive.waypointscontainer = container;
    car.setActive(true);
    return drive;
  }
};

std::vector<std::string> names(const std::vector<ns::Ref<ns::GameObject>>& list) {
  std::vector<std::string> out;
  // An empty reference keeps its slot as "(absent)", so a lost entry shows up in the comparison
  // instead of crashing it.
  for (const auto& o : list) out.push_back(o ? o->name() : "(absent)");
  return out;
}

TEST(CarWayPointsContainer, CollectsTaggedDescendantsParentFirstInChildOrder) {
  Road r;
  ns::GameObject& a = r.waypoint("A", {0, 0, 0});
  r.waypoint("A1", {1, 0, 0}, &a);
  ns::GameObject& sign = r.waypoint("Sign", {2, 0, 0}, &a, "Untagged");
  r.waypoint("A2", {3, 0, 0}, &sign);  // below an untagged object: still found
  r.waypoint("B", {4, 0, 0});
  r.container->searchTag = "Waypoint";
  r.loop.setTag("Waypoint");  // the container itself is never a waypoint
  r.loop.setActive(true);
  r.tw.frames(1);
  EXPECT_EQ(names(r.container->actors), (std::vector<std::string>{"A", "A1", "A2", "B"}));
}

TEST(CarWayPointsContainer, WithoutSearchTagKeepsTheStoredList) {
  Road r;
  ns::GameObject& b = r.waypoint("B", {4, 0, 0});
  ns::GameObject& a = r.waypoint("A", {0, 0, 0});
  // With no searchTag set, the list stored here has to come through activation with the same
  // entries in the same order.
  r.container->actors = {&b, &a};
  r.loop.setActive(true);
  r.tw.frames(1);
  EXPECT_EQ(names(r.container->actors), (std::vector<std::string>{"B", "A"}));
}

TEST(CarBehaviour, DrivesAThreeWaypointLoopInOrderSwitchingWithinFiveUnits) {
  Road r;
  const std::vector<ns::Vec3> points = {{0, 0, 20}, {18, 0, -10}, {-18, 0, -10}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    ns::GameObject& w = r.waypoint("W", points[i]);
    r.container->actors.emplace_back(w);
  }
  r.loop.setActive(true);
  CarBehaviour& car = r.vehicle({0, 0, 0});
  std::vector<int> visited = {0};
  // Ends at the fifth entry, or after 2400 frames (40 s) if the car gets stuck; the comparison at
  // the end then fails.
  for (int frame = 0; frame < 60 * 40 && visited.size() < 5; ++frame) {
    // Taken before the frame, because the car may already have moved on by the time the new index
    // is seen.
    const ns::Vec3 before = car.transform().position();
    r.tw.frames(1);
    if (car.waypointIndex() == visited.back()) continue;
    // The switch came from a check within 5 units of the waypoint just reached.
    const ns::Vec3 reached = points[static_cast<std::size_t>(visited.back())];
    // Height is dropped, as only the distance along the floor counts. The extra 0.5 is slack for
    // movement around the check: at 8 units/s a frame covers about 0.13.
    EXPECT_LE(glm::distance(ns::Vec3(before.x, 0, before.z), reached), 5.5f) << "switch " << visited.size();
    visited.push_back(car.waypointIndex());
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST(CarBehaviour, NestedWaypointsAreDrivenRightAfterTheirParent) {
  Road r;
  ns::GameObject& a = r.waypoint("A", {0, 0, 20});
  r.waypoint("A1", {18, 0, -10}, &a);
  r.waypoint("B", {-18, 0, -10});
  r.container->searchTag = "Waypoint";
  r.loop.setActive(true);
  CarBehaviour& car = r.vehicle({0, 0, 0});
  r.tw.seconds(12);
  ASSERT_EQ(names(r.container->actors), (std::vector<std::string>{"A", "A1", "B"}));
  EXPECT_GE(car.waypointIndex(), 1);  // A reached, then A1 (the nested one), not B
  const auto* agent = car.gameObject().getComponent<ns::NavMeshAgent>();
  ASSERT_TRUE(agent->destination());
  // Ties the index to the place: 1 must lead to A1 at x = 18, otherwise B at x = -18. If B were
  // listed before A1, index 1 would give -18 and fail.
  EXPECT_NEAR(agent->destination()->x, car.waypointIndex() == 1 ? 18 : -18, 0.5f);
}

TEST(CarBehaviour, AContainerWithNoWaypointsLeavesTheVehicleWhereItStands) {
  Road r;
  r.loop.setActive(true);
  CarBehaviour& car = r.vehicle({3, 0, 4});
  r.tw.seconds(5);
  const ns::Vec3 at = car.transform().position();
  EXPECT_NEAR(glm::distance(ns::Vec3(at.x, 0, at.z), ns::Vec3(3, 0, 4)), 0, 0.05f);
  EXPECT_FALSE(car.isInvoking("CheckPath"));  // it never retries
  EXPECT_EQ(car.waypointIndex(), 0);
}

TEST(AiGun, TurnsToThePlayerAndFlashesFiveTimesASecondFromOneSecond) {
  Road r;
  ns::GameObject* player = r.world.findWithTag("Player");
  player->transform().setPosition({10, 0, 0});
  ns::GameObject& gunObj = r.world.createObject("Gun");
  gunObj.setActive(false);
  ns::GameObject& flash = r.world.createObject("Flash", &gunObj);
  flash.setActive(false);
  // The flash must go off again within the 0.2 s between shots, or the loop below would see one
  // long show instead of ten. 0.05 s is about three frames.
  flash.addComponent<Disableit>().Timedelay = 0.05f;
  auto& gun = gunObj.addComponent<AiGun>();
  gun.muzzleFlash = &flash;
  gunObj.setActive(true);
  // Lets the gun start before the clock is read, so the times below count from its start.
  r.tw.frames(1);
  const float started = r.world.time().time;
  std::vector<float> shows;
  bool was = false;
  for (int i = 0; i < 60 * 3; ++i) {
    r.tw.frames(1);
    // Counts only the change from hidden to shown; a flash that stays on for several frames is
    // recorded once.
    if (flash.activeSelf() && !was) shows.push_back(r.world.time().time - started);
    was = flash.activeSelf();
  }
  ASSERT_EQ(shows.size(), 10u);  // 1.0, 1.2, ... 2.8 s after start
  EXPECT_NEAR(shows[0], 1, 1.5f / 60);
  // The tolerance is one and a half frames, 0.025 s, since a flash can only be noticed at a
  // frame's end.
  for (std::size_t i = 1; i < shows.size(); ++i) EXPECT_NEAR(shows[i] - shows[i - 1], 0.2f, 1.5f / 60);
  EXPECT_NEAR(glm::dot(gunObj.transform().forward(), ns::Vec3(1, 0, 0)), 1, 1e-3f);
}

TEST(CarBehaviour, ARiderKilledOnAMovingVehicleCountsTowardsItsWave) {
  Road r;
  // The first point is 25 units ahead. In the 2 s before the ride is measured, the car covers at
  // most 16, so it is still under way.
  for (const ns::Vec3 p : {ns::Vec3(0, 0, 25), ns::Vec3(0, 0, -25)})
    r.container->actors.emplace_back(r.waypoint("W", p));
  r.loop.setActive(true);
  auto& game = r.world.createObject("GameController").addComponent<GameController>();
  game.isGameStarted = true;
  ns::GameObject& levelObj = r.world.createObject("Level");
  levelObj.setActive(false);
  CarBehaviour& car = r.vehicle({0, 0, 0});
  ns::GameObject& rider = r.world.createObject("Rider", &car.gameObject());
  rider.setActive(false);
  rider.transform().setLocalPosition({0, 1, 0});
  auto& zombie = rider.addComponent<ZombieBehaviour>();  // no agent: riders only ride
  zombie.isInCar = true;
  zombie.animationState = ZombieAnimations::idle;
  rider.setActive(true);
  auto& level = levelObj.addComponent<LevelDetails>();
  level.waveInfo.push_back({});
  // The wave names the car, not the rider, yet the one target expected below is the zombie riding
  // on it.
  level.waveInfo[0].zombieObj = &car.gameObject();
  levelObj.setActive(true);
  r.tw.seconds(2);
  ASSERT_EQ(level.totalTargetWhenLevelStart, 1);
  const ns::Vec3 before = rider.transform().position();
  r.tw.frames(10);
  // Ten frames at 8 units/s are about 1.3 units, well over the limit, so a rider left behind would
  // be noticed.
  ASSERT_GT(glm::distance(rider.transform().position(), before), 0.1f);  // riding along
  zombie.ApplyDamage(100);
  r.tw.frames(1);
  EXPECT_TRUE(zombie.dead());
  EXPECT_EQ(level.zombiesKilledCount, 1);
  EXPECT_TRUE(level.waveInfo[0].zombieList.empty());
  EXPECT_TRUE(GameController::isLevelComplete);
  // The flag is static and outlives this world, so it is put back for the tests that run
  // afterwards.
  GameController::isLevelComplete = false;
}

}  // namespace
