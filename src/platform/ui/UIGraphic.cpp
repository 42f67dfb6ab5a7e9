/*
 * Fades a graphic's alpha multiplier over time and combines it with the colour and canvas groups
 * for drawing. crossFadeAlpha() records the fade and hands the graphic to the UI service, and
 * advanceFade() moves it on until it returns false.
 */
#include "platform/ui/UIGraphic.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace ns {

void UIGraphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  UISystem* ui = world().system<UISystem>();
  if (duration <= 0 || !ui) {
    fadeAlpha_ = alpha;
    // A zero duration also cancels a running fade: advanceFade() then returns false without
    // touching the alpha.
    fadeDuration_ = 0;
    return;
  }
  fadeFrom_ = fadeAlpha_;
  fadeTo_ = alpha;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  fadeRealTime_ = ignoreTimeScale;
  ui->trackFade(*this);
}

bool UIGraphic::advanceFade(float gameDt, float realDt) {
  if (fadeDuration_ <= 0) return false;
  fadeElapsed_ += fadeRealTime_ ? realDt : gameDt;
  const float t = fadeElapsed_ / fadeDuration_;
  // Fading from 1 to 0 over 0.5 s, 0.125 s elapsed gives t = 0.25 and alpha 0.75.
  fadeAlpha_ = lerpClamped(fadeFrom_, fadeTo_, t);
  if (t < 1 - 1e-5f) return true;  // frame times summed in floats fall just short of the duration
  fadeAlpha_ = fadeTo_;
  fadeDuration_ = 0;
  return false;
}

Color UIGraphic::drawColor() const {
  Color c = color;
  c.a *= fadeAlpha_ * canvasGroupState(gameObject()).alpha;
  return c;
}

RectTransform* UIGraphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

}  // namespace ns
