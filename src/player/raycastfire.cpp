/*
 * Resolves a shot as a ray from this object along its forward direction and acts on the tag of
 * what it meets: damage for zombies, a fixed penalty for a civilian, marks for scenery. The latest
 * impact is kept in one member that the blood and mark helpers read, so it must be set before they
 * run. A sniper shot that would kill the last target is not applied at once: it is stored, the
 * target is frozen, and landing the stored shot later unfreezes it and deals the damage.
 */
#include "player/raycastfire.h"

#include <string_view>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "missions/HitMarker.h"
#include "missions/LevelDetails.h"
#include "missions/VictimBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/CharacterController.h"
#include "player/Finalbullet.h"
#include "player/genericShooter.h"

NS_REGISTER_COMPONENT(raycastfire) {
  t.field("projectilecount", &raycastfire::projectilecount, {0, 1000});
  t.field("inaccuracy", &raycastfire::inaccuracy);
  t.field("damage", &raycastfire::damage);
  t.field("range", &raycastfire::range);
  t.field("force", &raycastfire::force);
  t.field("impactnormal", &raycastfire::impactnormal);
  t.field("impactnormalparticle", &raycastfire::impactnormalparticle);
  t.field("BloodPart2", &raycastfire::BloodPart2);
  t.field("Allbulletshots", &raycastfire::Allbulletshots);
  t.field("Allbulletimpactparticle", &raycastfire::Allbulletimpactparticle);
  t.field("Damagevalue", &raycastfire::Damagevalue);
  t.op("fire", &raycastfire::fire);
}

namespace {
constexpr int kPoolSize = 10;
constexpr float kRayLength = 1000;
constexpr float kShootingHold = 1.5f;  // s of game time IsShooting stays set after a shot

// Returns null when every entry is in use or the pool was never filled; showImpact() accepts that
// and draws nothing.
ns::GameObject* firstInactive(const std::vector<ns::Ref<ns::GameObject>>& pool) {
  for (const auto& entry : pool)
    if (entry && !entry->activeSelf()) return entry.get();
  return nullptr;
}

/// The rotation that stands an effect's up axis on the surface.
ns::Quat onSurface(const ns::Vec3& normal) { return ns::fromToRotation(ns::Vec3(0, 1, 0), normal); }
}  // namespace

void raycastfire::onCreate() { _instance = this; }

// Builds both effect pools up front, so scenery hits reuse objects instead of creating them. A
// missing original is logged and leaves its pool empty.
void raycastfire::onStart() {
  auto fill = [this](const ns::Ref<ns::GameObject>& original, std::vector<ns::Ref<ns::GameObject>>& pool,
                     const char* field) {
    if (!original) {
      logError("field '{}' is not set; scenery hits leave no such effect", field);
      return;
    }
    for (int i = 0; i < kPoolSize; ++i) {
      ns::GameObject& copy = world().instantiate(*original, ns::Vec3(0), ns::Quat(1, 0, 0, 0));
      // Inactive means free: the pool lookup hands out only inactive entries, so a copy left
      // active would never be used.
      copy.setActive(false);
      pool.emplace_back(copy);
    }
  };
  fill(impactnormal, Allbulletshots, "impactnormal");
  fill(impactnormalparticle, Allbulletimpactparticle, "impactnormalparticle");
  takeGunDamage();
}

// The carried gun's damage from the player; without one for this gun the rifle's own damage, or
// else this resolver's designer value, and the log says which, so no shot deals 0 unnoticed.
void raycastfire::takeGunDamage() {
  const CharacterController* player = CharacterController::Obj.get();
  if (!player) return;
  if (player->weaponDamageAssigned()) {
    Damagevalue = player->Assignweapondamagevalue;
    return;
  }
  if (const genericShooter* rifle = genericShooter::myScript.get(); rifle && rifle->damage > 0) {
    Damagevalue = rifle->damage;
    logWarn("no per-gun damage for the carried gun; shots deal the rifle's own damage {}", Damagevalue);
  } else {
    logWarn("no per-gun damage for the carried gun; shots deal the resolver's designer value {}", Damagevalue);
  }
}

// timeval starts at the game time of the shot and grows with it. A shot at 12.0 sets the limit to
// 13.5, and IsShooting drops in the first update past that; another shot before then restarts the
// hold.
void raycastfire::onUpdate() {
  if (!IsShooting) return;
  timeval += world().time().deltaTime;
  if (timeval > Maxtimeval) {
    IsShooting = false;
    timeval = 0;
  }
}

void raycastfire::fire() {
  _instance = this;  // with an aim point per kind of rifle, the scene's resolver is the one that shot
  // Every projectile is resolved on its own, so with a count of 3 a single call can deal damage
  // three times.
  for (int i = 0; i < projectilecount; ++i) firebullet();
  IsShooting = true;
  timeval = world().time().time;
  Maxtimeval = timeval + kShootingHold;
}

ns::GameObject* raycastfire::Poolimpactobjs() { return firstInactive(Allbulletshots); }
ns::GameObject* raycastfire::Poolimpactparticles() { return firstInactive(Allbulletimpactparticle); }

void raycastfire::firebullet() {
  auto* physics = world().system<ns::PhysicsWorld>();
  if (!physics) {
    logError("no physics service in the world; the shot hits nothing");
    return;
  }
  ns::RaycastHit ray;
  if (!physics->raycast(transform().position(), transform().forward(), ray, kRayLength)) return;
  if (!ray.colliderObject || !ray.object) return;
  // Stored before the tag tests because spawnBlood(), showImpact() and holdFinalShot() all read
  // the impact from here.
  hit = {ray.point, ray.normal, ray.colliderObject, ray.object};
  const ns::GameObject& target = *ray.object;

  // The head is tested first and on the collider itself, while the other zones use the tag of
  // ray.object. A head collider that belongs to an object tagged "Body" therefore still counts as
  // a head hit, for double damage.
  if (ray.colliderObject->compareTag("Head")) {
    damageZombie(*ray.colliderObject, 2 * Damagevalue, "Head");
  } else if (target.compareTag("Body")) {
    damageZombie(target, Damagevalue, "Body");
  } else if (target.compareTag("Hand") || target.compareTag("Leg")) {
    // Subtracting the integer half rounds the result up: 51 gives 51 - 25 = 26, and a damage of 1
    // still deals 1.
    damageZombie(target, Damagevalue - Damagevalue / 2, target.compareTag("Hand") ? "Hand" : "Leg");
  } else if (target.compareTag("HitBox")) {
    // A hit box bleeds and records the positions for the final bullet, but takes no damage here.
    spawnBlood();
    Finalbullet::Finalcharacterpos = ray.object->root().transform().position();
    Finalbullet::Finalcampos = transform().localPosition();
    Finalbullet::Finalcamrot = transform().localEulerAngles();
  } else if (target.compareTag("Innocent")) {
    hitCivilian();
  } else if (target.compareTag("AiCar")) {
    // Armed vehicles cannot be harmed.
  } else if (target.compareTag("Untagged")) {
    showImpact(Poolimpactobjs());
    showImpact(Poolimpactparticles());
  }
}

// The tagged part may sit anywhere below the zombie, so the owner is looked up through the
// parents.
void raycastfire::damageZombie(const ns::GameObject& part, int amount, const char* zone) {
  ZombieBehaviour* zombie = part.getComponentInParent<ZombieBehaviour>();
  if (!zombie) {
    logError("'{}' carries a body-part tag but no zombie at or above it; the hit has no effect", part.name());
    return;
  }
  // Must be asked before the damage is applied, since the test needs the target alive and the held
  // shot deals its damage later.
  if (startsKillCam(*zombie, amount)) {
    holdFinalShot(*zombie, amount, zone);
    return;
  }
  // Read before the hit so that striking a corpse neither counts as a headshot kill nor shows a
  // marker; it still bleeds.
  const bool wasDead = zombie->dead();
  zombie->applyHit(static_cast<float>(amount), zone);
  const bool head = std::string_view(zone) == "Head";
  if (head && !wasDead && zombie->dead()) ++headShotKills;
  if (HitMarker* mark = HitMarker::instance.get(); mark && !wasDead) mark->Show(head);
  spawnBlood();
}

// The mission's last kill made with a sniper rifle is replayed by the kill cam.
bool raycastfire::startsKillCam(const ZombieBehaviour& zombie, int amount) const {
  // Refuses while another shot is held, and unless this hit would kill: with 60 left a hit of 50
  // leaves 10 and is applied normally, while with 50 left it reaches 0 and qualifies.
  if (finalShot.zombie || zombie.dead() || zombie.damageValue - static_cast<float>(amount) > 0) return false;
  const genericShooter* sniper = genericShooter::myScript.get();
  if (!sniper || !sniper->isActiveAndEnabled()) return false;
  const CharacterController* player = CharacterController::Obj.get();
  if (!player || !player->Finalset || player->Finalbulletnow || player->IsDead) return false;
  const LevelDetails* level = LevelDetails::_instance.get();
  return level && level->lastTargetLeft() && !GameController::isLevelComplete;
}

// Keeps everything needed to deal the damage later. The player is used without a null test, so
// call this only after startsKillCam() has returned true.
void raycastfire::holdFinalShot(ZombieBehaviour& zombie, int amount, const char* zone) {
  finalShot = {&zombie, amount, zone, hit};
  freeze(zombie, true);
  Finalbullet::Finalcharacterpos = zombie.transform().position();
  Finalbullet::Finalcampos = transform().localPosition();
  Finalbullet::Finalcamrot = transform().localEulerAngles();
  CharacterController::Obj->Enablefinalbulletnow();
}

// The target holds still, mid-stride, while the bullet flies to it; so does a vehicle it rides.
void raycastfire::freeze(ZombieBehaviour& zombie, bool frozen) {
  zombie.setEnabled(!frozen);
  // Walks from the zombie up through all its parents, which is how the agent of a vehicle carrying
  // it is stopped too.
  for (ns::GameObject* o = &zombie.gameObject(); o; o = o->parent())
    if (auto* agent = o->getComponent<ns::NavMeshAgent>()) agent->setEnabled(!frozen);
  // Unfreezing sets the speed to 1, whatever it was before the freeze.
  for (ns::Animator* a : zombie.gameObject().getComponentsInChildren<ns::Animator>(true)) a->speed = frozen ? 0 : 1;
}

// Does nothing when no shot is held, so a repeated call cannot deal the damage twice.
void raycastfire::landFinalShot() {
  ZombieBehaviour* zombie = finalShot.zombie.get();
  if (!zombie) return;
  const FinalShot shot = finalShot;
  // Cleared before the damage is dealt, with the local copy supplying the values, so the slot is
  // already free while applyHit() runs.
  finalShot = {};
  freeze(*zombie, false);
  // Another shot may have overwritten the impact in the meantime; restoring it puts the blood
  // where the held bullet struck.
  hit = shot.hit;
  const bool wasDead = zombie->dead();
  zombie->applyHit(static_cast<float>(shot.amount), shot.zone);
  if (std::string_view(shot.zone) == "Head" && !wasDead && zombie->dead()) ++headShotKills;
  spawnBlood();
}

void raycastfire::hitCivilian() {
  if (!VictimBehaviour::_instance) {
    logError("an \"Innocent\" collider was hit in a level without a civilian; the hit has no effect");
    return;
  }
  // The civilian takes a fixed 100, whatever the gun's damage.
  VictimBehaviour::_instance->ApplyDamage(100);
  if (GameController::instance) GameController::instance->ShowExtraText("Oops!!! You killed Lady.", 5);
}

void raycastfire::spawnBlood() {
  if (!BloodPart2) {
    logError("field 'BloodPart2' is not set; the hit shows no blood");
    return;
  }
  world().instantiate(*BloodPart2, hit.point, onSurface(hit.normal));
}

// Nothing here switches a mark off again; an entry returns to its pool only once it is
// deactivated.
void raycastfire::showImpact(ns::GameObject* mark) {
  if (!mark) return;  // the pool is exhausted: no mark for this shot
  mark->setActive(true);
  mark->transform().setPosition(hit.point);
  mark->transform().setRotation(onSurface(hit.normal));
}
