#pragma once
// A blinking fade of the object's own text (or, without one, its own image): fades in after a delay
// and, when looping, keeps fading out and in.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

namespace ns {
class UIGraphic;
}

class CrossFade : public ns::Component {
 public:
  float duration = 0.5f;         ///< s of each fade
  float delayTime = 0.5f;        ///< s from enable to the first fade-in
  float waitTime = 1;            ///< s from a fade-in to the following fade-out
  bool loop = false;             ///< repeat fade-out and fade-in endlessly
  ns::Ref<ns::UIImage> thisImg;  ///< the object's own image, found when created
  ns::Ref<ns::UIText> thisText;  ///< the object's own text, found when created

  void FadeIn();
  void FadeOut();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  /// The text when there is one, else the image; nullptr when the object has neither.
  ns::UIGraphic* graphic() const;
  void fadeTo(float alpha, float seconds) const;
};
