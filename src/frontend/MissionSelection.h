#pragma once
// The mission page's slot: the level number chosen in the menu.
#include "platform/core/Component.h"

class MissionSelection : public ns::Component {
 public:
  inline static ns::Ref<MissionSelection> _instance;
  int lvlNumber = 1;
};
