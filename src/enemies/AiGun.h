#pragma once
// A vehicle's mounted gun: turns towards the player every frame and flashes its muzzle five times a
// second from 1 s after start. The shots hit nothing; the flash object hides itself.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AiGun : public ns::Component {
 public:
  ns::Ref<ns::GameObject> gunPivot;
  ns::Ref<ns::GameObject> muzzleFlash;

  void ShootNow();
  void StopShoot();
  void Shoot();

  void onStart() override;
  void onUpdate() override;

 private:
  ns::Ref<ns::GameObject> player;
};
