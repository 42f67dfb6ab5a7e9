#pragma once
// Shot resolution: one ray per projectile along the aim point's forward axis, decided by tag.
#include <optional>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class ZombieBehaviour;

class raycastfire : public ns::Component {
 public:
  inline static ns::Ref<raycastfire> _instance;
  int projectilecount = 1;
  float inaccuracy = 0.1f;
  int damage = 50;
  float range = 100;
  float force = 500;
  ns::Ref<ns::GameObject> impactnormal;
  ns::Ref<ns::GameObject> impactnormalparticle;
  ns::Ref<ns::GameObject> BloodPart2;
  inline static bool IsShooting = false;
  std::vector<ns::Ref<ns::GameObject>> Allbulletshots;
  std::vector<ns::Ref<ns::GameObject>> Allbulletimpactparticle;
  int Damagevalue = 50;
  /// Kills of this mission whose fatal shot hit a "Head" collider (the result page shows it).
  int headShotKills = 0;

  void fire();
  /// Deals the held fatal shot of the mission's last target, at the kill cam's impact (or its end).
  void landFinalShot();
  /// True while a fatal last shot waits for the kill cam's bullet.
  bool holdingFinalShot() const { return static_cast<bool>(finalShot.zombie); }
  /// The target of the held fatal shot, while it is held.
  ZombieBehaviour* finalShotTarget() const { return finalShot.zombie.get(); }
  /// Where the held fatal shot met its target, while it is held.
  std::optional<ns::Vec3> finalShotPoint() const {
    return finalShot.zombie ? std::optional<ns::Vec3>(finalShot.hit.point) : std::nullopt;
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  /// What the last ray hit; the objects read null once destroyed.
  struct Hit {
    ns::Vec3 point{0};
    ns::Vec3 normal{0, 1, 0};
    ns::Ref<ns::GameObject> colliderObject;
    ns::Ref<ns::GameObject> object;
  };

  void firebullet();
  void takeGunDamage();
  ns::GameObject* Poolimpactobjs();
  ns::GameObject* Poolimpactparticles();
  /// The shot that ends the mission, held back until the kill cam's bullet arrives.
  struct FinalShot {
    ns::Ref<ZombieBehaviour> zombie;
    int amount = 0;
    const char* zone = "Body";  ///< the hit zone's tag
    Hit hit;
  };

  void damageZombie(const ns::GameObject& part, int amount, const char* zone);
  bool startsKillCam(const ZombieBehaviour& zombie, int amount) const;
  void holdFinalShot(ZombieBehaviour& zombie, int amount, const char* zone);
  static void freeze(ZombieBehaviour& zombie, bool frozen);
  void hitCivilian();
  void spawnBlood();
  void showImpact(ns::GameObject* mark);
  float timeval = 0;
  float Maxtimeval = 0;
  Hit hit;
  FinalShot finalShot;
};
