#pragma once
// The menu's page switcher: whether the game scene was opened from the menu.
#include "platform/core/Component.h"

class PageHandler : public ns::Component {
 public:
  inline static bool cameFromMenu = false;
};
