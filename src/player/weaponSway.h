#pragma once
// Tilts the held rifle against the view camera's turning, less while aiming.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class weaponSway : public ns::Component {
 public:
  float maxrotate = 15;
  ns::Ref<ns::GameObject> myCamera;
  ns::Vec3 originalLocalRot{0};
  bool doaim = false;
  float speed = 2;
  float smooth = 0.3f;
  float Ytilt = 0, Xtilt = 0;
  float clamp = 15;
  ns::Vec3 prevRotation{0};

  void onStart() override;
  void onLateUpdate() override;
};
