/*
 * Marks scenery with bullet holes: fire casts projectilecount scattered rays, and a ray that meets
 * an object tagged "Untagged" leaves a copy of impactnormal there. The references in holes_ run
 * from oldest to newest, which is the order in which holes are given up at the cap.
 */
#include "player/RayCastFire_Assault.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

NS_REGISTER_COMPONENT(RayCastFire_Assault) {
  t.field("projectilecount", &RayCastFire_Assault::projectilecount);
  t.field("inaccuracy", &RayCastFire_Assault::inaccuracy);
  t.field("impactnormal", &RayCastFire_Assault::impactnormal);
  t.op("fire", &RayCastFire_Assault::fire);
}

namespace {
constexpr float kRange = 500;  // units a bullet-hole ray reaches
}

void RayCastFire_Assault::onCreate() { myScript = this; }

void RayCastFire_Assault::fire() {
  for (int i = 0; i < projectilecount; ++i) firebullet();
}

// Counts live references, not entries, since a destroyed hole keeps its empty entry until a later
// shot clears it.
std::size_t RayCastFire_Assault::holeCount() const {
  std::size_t n = 0;
  for (const auto& h : holes_)
    if (h) ++n;
  return n;
}

void RayCastFire_Assault::firebullet() {
  auto* physics = world().system<ns::PhysicsWorld>();
  if (!physics) {
    logError("no physics service in the world; the shot leaves no hole");
    return;
  }
  ns::Random& random = world().random();
  const float a = random.range(-inaccuracy, inaccuracy);
  const float b = random.range(-inaccuracy, inaccuracy);
  // With inaccuracy 0.1, one offset at its limit tilts the ray about 5.7 degrees, both about 8.
  const ns::Vec3 direction = transform().forward() + transform().up() * a + transform().right() * b;
  ns::RaycastHit ray;
  if (!physics->raycast(transform().position(), direction, ray, kRange)) return;
  if (!ray.object || !ray.object->compareTag("Untagged")) return;
  if (!impactnormal) {
    logError("field 'impactnormal' is not set; the shot leaves no hole");
    return;
  }
  // Holes are never pooled: each sticks to what it marks, so the oldest goes once the cap is reached.
  std::erase_if(holes_, [](const ns::Ref<ns::GameObject>& h) { return !h; });
  // Empty entries are gone by now, so only living holes count: at 30 the front one makes room for
  // the new one.
  if (holes_.size() >= kMaxHoles) {
    if (ns::GameObject* oldest = holes_.front().get()) world().destroy(*oldest);
    holes_.pop_front();
  }
  ns::GameObject& hole = world().instantiate(
      *impactnormal, ray.point, ns::fromToRotation(ns::Vec3(0, 1, 0), glm::normalize(ray.normal)), ray.object);
  hole.setName("BulletShot");
  holes_.emplace_back(hole);
}
