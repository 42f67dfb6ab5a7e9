#pragma once
// The menu ad: tapping its picture opens the configured page and closes it.
#include "platform/core/Component.h"

class MenuAdHandler : public ns::Component {
 public:
  inline static ns::Ref<MenuAdHandler> _instance;
  void MenuAdImageClick();
  void CloseMenuAd();
  void onCreate() override { _instance = this; }
};
