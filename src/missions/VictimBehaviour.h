#pragma once
// The civilian of save-the-civilian levels: health bar, loss, and her cycling speech line.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

class VictimBehaviour : public ns::Component {
 public:
  inline static ns::Ref<VictimBehaviour> _instance;
  ns::Ref<ns::UIImage> healthBarFiller;
  ns::Ref<ns::UIText> helpTxt;

  void ApplyDamage(float amount);

  void onCreate() override;
  void onStart() override;

 private:
  ns::Routine speech();
};
