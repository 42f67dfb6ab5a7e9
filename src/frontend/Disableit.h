#pragma once
// Hides its object a moment after each time the object is shown (it is deactivated, not destroyed).
#include "platform/core/Component.h"

class Disableit : public ns::Component {
 public:
  float Timedelay = 0.15f;  ///< s from enable to self-deactivation

  void Disableobjnow();

  void onEnable() override;
};
