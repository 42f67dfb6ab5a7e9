#pragma once
// A navigation-mesh agent: walks its object over the mesh to a destination, avoiding other agents.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavigationSystem.h"

namespace ns {

class NavMeshAgent : public Component {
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
  bool hasPath() const;
  bool pathPending() const;
  /// The last requested destination is not reachable from here (the agent stands still).
  bool pathUnreachable() const { return unreachable_; }
  /// Units/s, world space.
  Vec3 velocity() const { return velocity_; }
  /// In the crowd of a built mesh.
  bool isOnNavMesh() const;
  NavAgentHandle handle() const { return handle_; }

  void onEnable() override;
  void onUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system() const;
  void join();

  mutable NavigationSystem* nav_ = nullptr;  // the world's service, looked up once
  NavAgentHandle handle_;
  Vec3 velocity_{0};
  bool unreachable_ = false;
};

}  // namespace ns
