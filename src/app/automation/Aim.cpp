#include "Aim.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "enemies/ZombieBehaviour.h"
#include "missions/VictimBehaviour.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UISystem.h"
#include "player/CamController.h"
#include "player/raycastfire.h"

namespace automation {
namespace {

constexpr float kRayLength = 1000;        // m, as far as a shot reaches
constexpr float kMaxStepPixels = 120;     // the finger moves at most this far in one frame
constexpr float kEdgeMargin = 8;          // pixels kept from the screen's edge before the finger lifts
constexpr float kSettledDegrees = 0.01f;  // a turn this small is not worth a touch

const char* tagOf(AimPart part) {
  switch (part) {
    case AimPart::Head:
      return "Head";
    case AimPart::Body:
      return "Body";
    case AimPart::Leg:
      return "Leg";
    case AimPart::Civilian:
      return "Innocent";
  }
  return "";
}

const ns::Transform* aimPoint() {
  if (raycastfire* r = raycastfire::_instance.get()) return &r->transform();
  if (CamController* c = CamController::myScript.get()) return &c->transform();
  return nullptr;
}

bool castFrom(ns::World& world, const ns::Vec3& origin, const ns::Vec3& direction, ns::RaycastHit& hit) {
  auto* physics = world.system<ns::PhysicsWorld>();
  return physics && physics->raycast(origin, direction, hit, kRayLength) && hit.colliderObject;
}

bool hitIsCivilian(const ns::RaycastHit& hit) {
  return (hit.object && hit.object->compareTag("Innocent")) || hit.colliderObject->compareTag("Innocent");
}

/// The hit lies on `t`: on its part's tag (or any of its colliders), or on the civilian.
bool hitMatches(const ns::RaycastHit& hit, const AimTarget& t, bool anyPart) {
  if (t.kind == AimPart::Civilian) return hitIsCivilian(hit);
  if (hit.colliderObject->getComponentInParent<ZombieBehaviour>() != t.zombie.get()) return false;
  return anyPart || hit.colliderObject->compareTag(tagOf(t.kind));
}

bool inClearView(ns::World& world, const AimTarget& t) {
  const ns::Transform* eye = aimPoint();
  if (!eye) return false;
  const ns::Vec3 d = t.point() - eye->position();
  if (glm::length(d) < 1e-3f) return false;
  ns::RaycastHit hit;
  return castFrom(world, eye->position(), glm::normalize(d), hit) && hitMatches(hit, t, true);
}

// A ray near a collider still counts as near within this share of its bounding radius, plus this
// much (shape margins, poses a step behind): the test below must only ever say yes too often.
constexpr float kReachSlack = 1.25f;
constexpr float kReachMargin = 0.25f;  // m

/// Radius of a sphere about the shape's centre that holds the whole collider, m; infinite for
/// meshes (not worth bounding here).
float boundingRadius(const ns::Collider& c) {
  const ns::ColliderShape s = c.description();
  const ns::Vec3 scale = glm::abs(c.transform().lossyScale());
  const float most = std::max({scale.x, scale.y, scale.z});
  switch (s.kind) {
    case ns::ColliderShape::Kind::Box:
      return 0.5f * glm::length(s.size * scale);
    case ns::ColliderShape::Kind::Sphere:
      return s.radius * most;
    case ns::ColliderShape::Kind::Capsule:
      return std::max(s.radius, 0.5f * s.height) * most;
    case ns::ColliderShape::Kind::Mesh:
      break;
  }
  return std::numeric_limits<float>::infinity();
}

/// The ray from `origin` along unit `dir` passes near a collider of `t`'s zombie that could count
/// as a hit on it (with `anyPart`, any collider; else those tagged as its part). A quick, generous
/// test: when it says no, the cast could not have matched, so it is skipped.
bool rayMayReach(const ns::Vec3& origin, const ns::Vec3& dir, const AimTarget& t, bool anyPart) {
  const ZombieBehaviour* z = t.zombie.get();
  if (!z) return true;
  for (const ns::Collider* c : z->gameObject().getComponentsInChildren<ns::Collider>(true)) {
    if (!anyPart && !c->gameObject().compareTag(tagOf(t.kind))) continue;
    const float r = boundingRadius(*c) * kReachSlack + kReachMargin;
    if (!std::isfinite(r)) return true;
    const ns::Vec3 v = c->transform().transformPoint(c->center) - origin;
    const float along = glm::dot(v, dir);
    const float away2 = glm::dot(v, v) - (along > 0 ? along * along : 0);
    if (away2 <= r * r) return true;
  }
  return false;
}

/// The collider objects of `root`'s subtree whose own tag is `tag`, in tree order.
std::vector<ns::GameObject*> taggedParts(const ns::GameObject& root, const char* tag) {
  std::vector<ns::GameObject*> out;
  for (ns::Collider* c : root.getComponentsInChildren<ns::Collider>())
    if (c->isActiveAndEnabled() && c->gameObject().compareTag(tag)) out.push_back(&c->gameObject());
  return out;
}

std::optional<AimTarget> civilian(ns::World& world, bool clearViewOnly) {
  VictimBehaviour* v = VictimBehaviour::_instance.get();
  if (!v || !v->gameObject().activeInHierarchy()) return std::nullopt;
  for (ns::GameObject* part : taggedParts(v->gameObject(), "Innocent")) {
    AimTarget t{nullptr, part, AimPart::Civilian};
    if (!clearViewOnly || inClearView(world, t)) return t;
  }
  return std::nullopt;
}

}  // namespace

bool AimTarget::alive() const {
  const ns::GameObject* p = part.get();
  if (!p || !p->activeInHierarchy()) return false;
  return kind == AimPart::Civilian || (zombie && !zombie->dead());
}

ns::Vec3 AimTarget::point() const {
  const ns::GameObject* p = part.get();
  if (!p) return ns::Vec3(0);
  const auto* c = p->getComponent<ns::Collider>();
  return p->transform().transformPoint(c ? c->center : ns::Vec3(0));
}

std::optional<AimTarget> nearestTarget(ns::World& world, AimPart part, bool clearViewOnly,
                                       const ZombieBehaviour* skip) {
  if (part == AimPart::Civilian) return civilian(world, clearViewOnly);
  const ns::Transform* eye = aimPoint();
  if (!eye) return std::nullopt;
  std::optional<AimTarget> best;
  float bestDistance = 0;
  for (ZombieBehaviour* z : world.findObjectsOfType<ZombieBehaviour>()) {
    if (z->dead() || z == skip) continue;
    const float distance = glm::length(z->transform().position() - eye->position());
    if (best && distance >= bestDistance) continue;
    for (ns::GameObject* p : taggedParts(z->gameObject(), tagOf(part))) {
      AimTarget t{z, p, part};
      if (clearViewOnly && !inClearView(world, t)) continue;
      best = t;
      bestDistance = distance;
      break;
    }
  }
  return best;
}

bool crosshairOn(ns::World& world, const AimTarget& target, bool anyPart) {
  const ns::Transform* aim = aimPoint();
  if (!aim || !target.alive()) return false;
  const ns::Vec3 origin = aim->position(), dir = aim->forward();
  // Most frames the view is still turning towards the zombie: no ray needs to be cast then.
  if (target.kind != AimPart::Civilian && !rayMayReach(origin, glm::normalize(dir), target, anyPart)) return false;
  ns::RaycastHit hit;
  return castFrom(world, origin, dir, hit) && hitMatches(hit, target, anyPart);
}

ns::Vec2 ViewTurner::freeSpot(const ns::World& world) const {
  const ns::Vec2 size = screenSize(world);
  static constexpr ns::Vec2 kCandidates[] = {{0.5f, 0.65f}, {0.5f, 0.5f},  {0.35f, 0.65f}, {0.65f, 0.65f},
                                             {0.5f, 0.8f},  {0.3f, 0.45f}, {0.7f, 0.45f},  {0.5f, 0.3f}};
  const auto* ui = world.system<ns::UISystem>();
  for (const ns::Vec2& c : kCandidates)
    if (!ui || !ui->isPointerOverUI(c * size)) return c * size;
  return kCandidates[0] * size;  // everything is covered: a drag over a picture still turns the view
}

bool ViewTurner::turnToward(Frame& f, const ns::Vec3& point) {
  CamController* cam = CamController::myScript.get();
  const ns::Transform* eye = aimPoint();
  if (!cam || !eye) return false;
  const ns::Vec3 d = point - eye->position();
  const ns::GameObject* parent = cam->gameObject().parent();
  float yaw = glm::degrees(std::atan2(d.x, d.z)) - (parent ? parent->transform().eulerAngles().y : 0.0f);
  while (yaw - cam->rotationX > 180) yaw -= 360;
  while (yaw - cam->rotationX < -180) yaw += 360;
  // The look camera keeps its pitch within limits that follow the field of view.
  const float fov = CamController::_targetFieldOfView;
  const float pitch = std::clamp(glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))),
                                 cam->_minYAngle + fov / 40.0f, cam->_maxYAngle + fov / 20.0f);
  const ns::Vec2 error(yaw - cam->rotationX, pitch - cam->rotationY);
  if (!down_) {
    if (glm::length(error) < kSettledDegrees) return true;
    at_ = freeSpot(f.world);
    f.input.press(finger_, at_);
    down_ = true;
    return true;
  }
  // Degrees per pixel of this finger: the field-of-view factor times half the fingers down.
  const auto* input = f.world.system<ns::Input>();
  const float fingers = static_cast<float>(std::max(1, input ? input->touchCount() : 1));
  const float perPixel = fov / 40.0f * fingers * 0.5f;
  ns::Vec2 pixels = error / perPixel;
  if (glm::length(pixels) > kMaxStepPixels) pixels = glm::normalize(pixels) * kMaxStepPixels;
  if (glm::length(pixels) < 1e-3f) return true;
  const ns::Vec2 next = at_ + pixels;
  const ns::Vec2 size = screenSize(f.world);
  if (next.x < kEdgeMargin || next.y < kEdgeMargin || next.x > size.x - kEdgeMargin || next.y > size.y - kEdgeMargin) {
    lift(f.input);  // out of room: the next frame puts the finger down at a free spot again
    return true;
  }
  f.input.move(finger_, next);
  at_ = next;
  return true;
}

void ViewTurner::lift(ns::ScriptedInput& input) {
  if (down_) input.release(finger_, at_);
  down_ = false;
}

Progress AimAt::step(Frame& f) {
  if (!since_) since_ = f.now;
  if (f.now - *since_ > limit_) {
    turner_.lift(f.input);
    if (!target_ && optional_) return Progress::Done;
    return fail(target_ ? fmt::format("could not bring the crosshair onto the {} of the nearest target within {} s",
                                      aimPartName(part_), limit_)
                        : fmt::format("no living target to aim at ({}) within {} s", aimPartName(part_), limit_));
  }
  if (!target_ || !target_->alive()) {
    target_ = nearestTarget(f.world, part_, true);
    if (!target_) target_ = nearestTarget(f.world, part_, false);
  }
  if (!target_) {
    turner_.lift(f.input);
    return Progress::Running;
  }
  if (crosshairOn(f.world, *target_)) {
    turner_.lift(f.input);
    return Progress::Done;
  }
  if (!turner_.turnToward(f, target_->point())) return fail("the scene has no look camera to aim with");
  return Progress::Running;
}

}  // namespace automation
