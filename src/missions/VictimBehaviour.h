#pragma once
// The civilian of save-the-civilian levels: health bar, loss, and her cycling speech line.
#include <string>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

class VictimBehaviour : public ns::Component {
 public:
  inline static ns::Ref<VictimBehaviour> _instance;
  ns::Ref<ns::UIImage> healthBarFiller;
  ns::Ref<ns::UIText> helpTxt;
  std::string deathClip = "CivilianDead";  ///< clip her ClipPlayer plays when she dies

  bool dead() const { return dead_; }

  void ApplyDamage(float amount);

  void onCreate() override;
  void onStart() override;

 private:
  ns::Routine speech();
  void die();
  bool dead_ = false;
};
