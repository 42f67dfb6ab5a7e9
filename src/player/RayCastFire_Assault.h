#pragma once
// The assault rifle's bullet holes: per shot, rays scattered by `inaccuracy` leave a "BulletShot" mark
// on the scenery they meet, as a child of what they hit. It deals no damage (the resolver on the same
// aim point does). At most 30 holes exist; one more replaces the oldest.
#include <deque>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class RayCastFire_Assault : public ns::Component {
 public:
  static constexpr std::size_t kMaxHoles = 30;
  inline static ns::Ref<RayCastFire_Assault> myScript;
  int projectilecount = 1;
  float inaccuracy =
      0.1f;  ///< scatter: up and right offsets of the unit forward axis, each in [-inaccuracy, inaccuracy]
  ns::Ref<ns::GameObject> impactnormal;

  void fire();

  /// Bullet holes alive, oldest first.
  std::size_t holeCount() const;

  void onCreate() override;

 private:
  void firebullet();
  std::deque<ns::Ref<ns::GameObject>> holes_;
};
