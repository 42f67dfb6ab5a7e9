#pragma once
// A navigation-mesh agent: walks its object over the mesh to a destination, avoiding other agents.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavigationSystem.h"

namespace ns {

// Laid out for the per-frame passes: starting on a cache line, the handle fills the rest of the
// component's first line (which the world's update pass reads anyway), and what the navigation
// service's pass and the queries read (the scene fields, the velocity, the kept answers) is the next.
class alignas(64) NavMeshAgent : public Component {
  NavAgentHandle handle_;
  mutable NavigationSystem* nav_ = nullptr;  // the world's service, looked up once
  mutable long remainingAt_ = -1;            // navigation frame `remaining_` was measured in; -1: none

 public:
  // Scene fields; changes take effect on the next navigation update.
  float speed = 3.5f;             ///< top speed, units/s
  float acceleration = 8.0f;      ///< units/s^2
  float angularSpeed = 120.0f;    ///< deg/s the object turns towards its movement
  float stoppingDistance = 0.0f;  ///< stops this far (along the path) before the destination
  float radius = 0.5f;            ///< units
  float height = 2.0f;            ///< units
  bool isStopped = false;         ///< brakes and holds still while keeping the path
  bool updateRotation = true;     ///< turn the object towards its movement

  /// Asks for a path to the mesh point nearest `target`. False (and the agent stands still) when
  /// the agent or the target is off the mesh.
  bool setDestination(const Vec3& target);
  /// The destination last asked for (on the mesh), if any.
  std::optional<Vec3> destination() const;
  /// Drops the path; the agent brakes to a halt.
  void resetPath();
  /// Moves the agent to the mesh point nearest `position` at once, dropping its path.
  bool warp(const Vec3& position);

  /// Distance along the path to the destination, units; infinity without a destination or while
  /// the path is still being searched; the straight-line distance when none reaches the destination.
  float remainingDistance() const;
  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return pathPending_; }
  /// The last requested destination is not reachable from here (the agent stands still).
  bool pathUnreachable() const { return unreachable_; }
  /// Units/s, world space.
  Vec3 velocity() const { return velocity_; }
  /// In the crowd of a built mesh.
  bool isOnNavMesh() const;
  NavAgentHandle handle() const { return handle_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system() const;
  void join();

  Vec3 velocity_{0};
  // The queries' answers, kept here by the service so a query reads only this component: the path
  // flags are written wherever they can change (a request, a warp, a reset, joining or leaving the
  // crowd, each crowd run); the remaining distance is measured once per navigation frame (at the end
  // of a crowd run's write-back when the agent was asked for it since the last run, else on the first
  // call) and dropped by anything that changes it.
  mutable float remaining_ = 0;  // path length measured in navigation frame `remainingAt_`
  bool unreachable_ = false;
  bool hasPath_ = false;
  bool pathPending_ = false;
  mutable bool remainingAsked_ = false;  // asked for since the service's last crowd run
};

}  // namespace ns
