/*
 * Fades the object's text or image in after a delay and, with `loop` set, keeps it blinking
 * through timed calls in which FadeIn and FadeOut schedule each other.
 */
#include "frontend/CrossFade.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

void CrossFade::onCreate() {
  thisImg = gameObject().getComponent<ns::UIImage>();
  thisText = gameObject().getComponent<ns::UIText>();
  if (!graphic()) logWarn("the object has neither a text nor an image; nothing fades");
}

void CrossFade::onEnable() {
  invoke("FadeIn", delayTime);
  // A fade of zero length hides the graphic at once, so it stays unseen during delayTime.
  fadeTo(0, 0);
}

void CrossFade::FadeIn() {
  fadeTo(1, duration);
  // The wait counts from the start of the fade-in: with duration 1 and waitTime 3, the graphic
  // stays fully visible for 2 s.
  if (loop) invoke("FadeOut", waitTime);
}

void CrossFade::FadeOut() {
  fadeTo(0, duration);
  invoke("FadeIn", duration);
}

void CrossFade::onDisable() { fadeTo(1, duration); }

ns::UIGraphic* CrossFade::graphic() const {
  // The text wins when the object has both.
  if (thisText) return thisText.get();
  return thisImg.get();
}

void CrossFade::fadeTo(float alpha, float seconds) const {
  // Real time: a blinking hint keeps blinking while the game is paused.
  if (ns::UIGraphic* g = graphic()) g->crossFadeAlpha(alpha, seconds, true);
}

NS_REGISTER_COMPONENT(CrossFade) {
  t.field("duration", &CrossFade::duration);
  t.field("delayTime", &CrossFade::delayTime);
  t.field("waitTime", &CrossFade::waitTime);
  t.field("loop", &CrossFade::loop);
  t.field("thisImg", &CrossFade::thisImg);
  t.field("thisText", &CrossFade::thisText);
  t.op("FadeIn", &CrossFade::FadeIn);
  t.op("FadeOut", &CrossFade::FadeOut);
}
