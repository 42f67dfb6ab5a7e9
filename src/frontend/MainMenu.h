#pragma once
// The main menu page: its coin display, and the ad scheduler's hook for the menu.
#include "platform/core/Component.h"
#include "platform/ui/UIText.h"

class MainMenu : public ns::Component {
 public:
  inline static ns::Ref<MainMenu> _instance;
  ns::Ref<ns::UIText> coinsText;

  void UpdateCoinsText();
  void onCreate() override;
  void onEnable() override;
};
