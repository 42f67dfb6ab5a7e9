#include "platform/nav/NavMeshAgent.h"

#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ns {

NS_REGISTER_COMPONENT(NavMeshAgent) {
  t.field("speed", &NavMeshAgent::speed, {0, 100});
  t.field("acceleration", &NavMeshAgent::acceleration, {0, 1000});
  t.field("angularSpeed", &NavMeshAgent::angularSpeed, {0, 36000});
  t.field("stoppingDistance", &NavMeshAgent::stoppingDistance, {0, 1000});
  t.field("radius", &NavMeshAgent::radius, {0.01, 2});  // the crowd's largest agent
  t.field("height", &NavMeshAgent::height, {0.01, 20});
  t.field("isStopped", &NavMeshAgent::isStopped);
  t.field("updateRotation", &NavMeshAgent::updateRotation);
  t.op("ResetPath", &NavMeshAgent::resetPath);
}

// Systems live as long as the world and outlive every object in it.
NavigationSystem* NavMeshAgent::system() const {
  if (!nav_) nav_ = world().system<NavigationSystem>();
  return nav_;
}

void NavMeshAgent::join() {
  if (NavigationSystem* nav = system(); nav && isActiveAndEnabled()) nav->attach(*this);
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  join();
  NavigationSystem* nav = system();
  if (!nav || !isActiveAndEnabled()) {
    if (!unreachable_) logWarn("cannot walk: no navigation service or the agent is disabled");
    unreachable_ = true;
    return false;
  }
  return nav->requestDestination(*this, target);
}

std::optional<Vec3> NavMeshAgent::destination() const {
  NavigationSystem* nav = system();
  return nav ? nav->destination(*this) : std::nullopt;
}

void NavMeshAgent::resetPath() {
  if (NavigationSystem* nav = system()) nav->resetPath(*this);
}

bool NavMeshAgent::warp(const Vec3& position) {
  join();
  NavigationSystem* nav = system();
  return nav && nav->warp(*this, position);
}

// The distance kept for this navigation frame, or measured now (and kept) by the service.
float NavMeshAgent::remainingDistance() const {
  NavigationSystem* nav = system();
  if (!nav) return std::numeric_limits<float>::infinity();
  remainingAsked_ = true;
  if (remainingAt_ >= 0 && remainingAt_ == nav->frames_) return remaining_;
  return nav->remainingDistance(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
  NavigationSystem* nav = system();
  return nav && nav->contains(handle_);
}

// A service added to the world after this takes the agent in on its first frame; the agent has no
// per-frame hook, so the update pass does not visit every agent for that one test.
void NavMeshAgent::onEnable() { join(); }

void NavMeshAgent::onDisable() {
  if (NavigationSystem* nav = system()) nav->detach(*this);
  handle_ = {};
  velocity_ = Vec3(0);
}

void NavMeshAgent::onDestroy() { onDisable(); }

}  // namespace ns
