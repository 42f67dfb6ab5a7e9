#pragma once
// Hides its object a moment after each time the object is shown. Despite the name the object is only
// deactivated, so pooled and per-hit effects alike can be shown again.
#include "platform/core/Component.h"

class DestroyAfter : public ns::Component {
 public:
  float destroyAfter = 0.15f;  ///< s from enable to self-deactivation

  void Setfalse();

  void onEnable() override;
};
