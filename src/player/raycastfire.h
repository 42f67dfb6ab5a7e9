#pragma once
// Shot resolution: one ray per projectile along the aim point's forward axis, decided by tag.
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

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
  void damageZombie(const ns::GameObject& part, int amount, const char* zone);
  void hitCivilian();
  void spawnBlood();
  void showImpact(ns::GameObject* mark);
  float timeval = 0;
  float Maxtimeval = 0;
  Hit hit;
};
