#pragma once
// The exit pop-up: the game stands still (time scale 0) while it is open and runs at normal speed
// once it closes.
#include "platform/core/Component.h"

class ExitPage : public ns::Component {
 public:
  inline static ns::Ref<ExitPage> _instance;
  void Yes();
  void No();
  void RateUs();
  void MoreGamesLink();
  void ExitGameLink();
  void onStart() override { _instance = this; }
  void onEnable() override;
  void onDisable() override;
};
