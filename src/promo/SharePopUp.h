#pragma once
// The share pop-up: like the rate pop-up, but yes sends the share and closes at once.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class SharePopUp : public ns::Component {
 public:
  ns::Ref<ns::GameObject> Bg, popup;
  ns::Ref<ns::UIText> shareDescription;

  void ShareYes();
  void ShareClose();
  void TweenIn();
  void CloseMe();

  void onEnable() override;
  void onStart() override;
  void onDisable() override;
};
