#pragma once
// The rate pop-up: scales in over its backdrop, opens the store page on yes, shrinks away on close.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class RatePopUp : public ns::Component {
 public:
  ns::Ref<ns::GameObject> Bg, popup;
  ns::Ref<ns::UIText> rateDescription;

  void RateYes();
  void RateClose();
  void TweenIn();
  void CloseMe();

  void onEnable() override;
  void onStart() override;
  void onDisable() override;
};
