#pragma once
// A vehicle driving its waypoint loop on the navigation mesh: it heads for waypoint `loopCnt` and,
// checking once a second, moves on to the next one (back to the first after the last) once within
// 5 units of it. It cannot be harmed; the zombies riding it are ordinary targets.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class CarWayPointsContainer;

class CarBehaviour : public ns::Component {
 public:
  ns::Ref<CarWayPointsContainer> waypointscontainer;
  ns::Ref<ns::GameObject> gun, gunPivot;  ///< the mounted gun; the driving does not use them

  /// Index of the waypoint being driven to.
  int waypointIndex() const { return loopCnt; }

  void LoopPath();
  void CheckPath();

  void onStart() override;

 private:
  ns::Ref<ns::NavMeshAgent> carAgent;
  int loopCnt = 0;
  ns::Ref<ns::GameObject> player;
};
