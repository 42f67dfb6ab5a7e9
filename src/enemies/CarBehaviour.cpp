/*
 * Drives the vehicle as a cycle between two methods. LoopPath sends the agent to the current
 * waypoint and starts a repeating check; CheckPath, once the agent is near enough, advances the
 * index, cancels the check and calls LoopPath again. A container that is not set, an empty list or
 * an absent waypoint ends the cycle, because LoopPath then returns before it schedules a check.
 */
#include "enemies/CarBehaviour.h"

#include "enemies/CarWayPointsContainer.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"

NS_REGISTER_COMPONENT(CarBehaviour) {
  t.field("waypointscontainer", &CarBehaviour::waypointscontainer);
  t.field("gun", &CarBehaviour::gun);
  t.field("gunPivot", &CarBehaviour::gunPivot);
  t.op("LoopPath", &CarBehaviour::LoopPath);
  t.op("CheckPath", &CarBehaviour::CheckPath);
}

namespace {
constexpr float kArrived = 5;        // units of remaining path at which the next waypoint is taken
constexpr float kCheckInterval = 1;  // s between checks
}  // namespace

void CarBehaviour::onStart() {
  carAgent = gameObject().getComponent<ns::NavMeshAgent>();
  if (!carAgent) logError("no NavMeshAgent on the vehicle; it cannot drive");
  LoopPath();
  player = world().findWithTag("Player");
}

void CarBehaviour::LoopPath() {
  const CarWayPointsContainer* container = waypointscontainer.get();
  if (!container) {
    logError("field 'waypointscontainer' is not set; the vehicle stays put");
    return;
  }
  if (container->actors.empty()) return;  // no loop: the vehicle stays put
  // The modulo keeps the index inside the list even if the list has shrunk since loopCnt was set:
  // 5 with 4 waypoints reads element 1.
  const auto index = static_cast<std::size_t>(loopCnt) % container->actors.size();
  const ns::GameObject* waypoint = container->actors[index].get();
  if (!waypoint) {
    logError("waypoint {} of '{}' is absent; the vehicle stops there", loopCnt, container->gameObject().name());
    return;
  }
  if (ns::NavMeshAgent* agent = carAgent.get()) {
    if (!agent->setDestination(waypoint->transform().position()))
      logWarn("waypoint {} ('{}') is off the navigation mesh", loopCnt, waypoint->name());
  }
  invokeRepeating("CheckPath", kCheckInterval, kCheckInterval);
}

void CarBehaviour::CheckPath() {
  const ns::NavMeshAgent* agent = carAgent.get();
  const CarWayPointsContainer* container = waypointscontainer.get();
  if (!agent || !container || container->actors.empty()) return;
  if (agent->remainingDistance() > kArrived) return;
  // With 4 waypoints, 2 becomes 3 and 3 becomes 0.
  loopCnt = loopCnt + 1 >= static_cast<int>(container->actors.size()) ? 0 : loopCnt + 1;
  // Cancelled before LoopPath, which schedules its own repeat or, at an absent waypoint, none.
  cancelInvoke("CheckPath");
  LoopPath();
}
