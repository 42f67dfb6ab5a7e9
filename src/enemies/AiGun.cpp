/*
 * Looks the player up once at start, then splits the work in two: the frame update aims the object
 * itself, while a repeating timed call switches the flash object on. ShootNow and StopShoot only
 * start and cancel that call, so the gun goes on aiming after the flashes stop.
 */
#include "enemies/AiGun.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"

NS_REGISTER_COMPONENT(AiGun) {
  t.field("gunPivot", &AiGun::gunPivot);
  t.field("muzzleFlash", &AiGun::muzzleFlash);
  t.op("ShootNow", &AiGun::ShootNow);
  t.op("StopShoot", &AiGun::StopShoot);
  t.op("Shoot", &AiGun::Shoot);
}

namespace {
constexpr float kFirstShot = 1;        // s from start to the first flash
constexpr float kShotInterval = 0.2f;  // s between flashes
}  // namespace

void AiGun::onStart() {
  player = world().findWithTag("Player");
  if (!player) logWarn("no object tagged \"Player\"; the gun does not turn");
  ShootNow();
}

void AiGun::ShootNow() { invokeRepeating("Shoot", kFirstShot, kShotInterval); }

void AiGun::StopShoot() { cancelInvoke("Shoot"); }

void AiGun::Shoot() {
  if (muzzleFlash) muzzleFlash->setActive(true);
}

void AiGun::onUpdate() {
  if (const ns::GameObject* target = player.get()) transform().lookAt(target->transform().position());
}
