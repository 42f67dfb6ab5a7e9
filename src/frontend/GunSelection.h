#pragma once
// The gun page's slot: the gun chosen in the menu.
#include "platform/core/Component.h"

class GunSelection : public ns::Component {
 public:
  inline static ns::Ref<GunSelection> _instance;
  int gunIndex = 0;
};
