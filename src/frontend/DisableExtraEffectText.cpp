/*
 * Enabling starts a pop-in tween and two named timed calls: MoveText for the drift, CrossFadeText
 * for the fade and removal. The drift direction alternates through a static index, so it carries
 * over from one text to the next.
 */
#include "frontend/DisableExtraEffectText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIText.h"

namespace {
constexpr float kPopScale = 3;
constexpr float kPopTime = 0.1f;    // s
constexpr float kMoveDelay = 0.2f;  // s
constexpr float kMoveTime = 0.5f;   // s
constexpr float kFadeTime = 0.5f;   // s
}  // namespace

void DisableExtraEffectText::onEnable() {
  ns::tween::scaleFrom(gameObject(), {{"x", kPopScale}, {"y", kPopScale}, {"time", kPopTime}, {"easetype", "linear"}});
  invoke("MoveText", kMoveDelay);
  // With destroyTime 1 the fade starts at 0.5 s, and CrossFadeText then asks for removal 1 s
  // later, at 1.5 s.
  invoke("CrossFadeText", destroyTime - kFadeTime);
}

void DisableExtraEffectText::MoveText() {
  ns::Random& random = world().random();
  if (randumIndex == 1) {
    ns::tween::moveBy(gameObject(), {{"x", random.range(-100, 100)}, {"time", kMoveTime}, {"easetype", "linear"}});
    // The index flips when a drift starts, not when a text appears; a value other than 1 or 2
    // moves nothing.
    randumIndex = 2;
  } else if (randumIndex == 2) {
    ns::tween::moveBy(gameObject(), {{"y", random.range(0, 100)}, {"time", kMoveTime}, {"easetype", "linear"}});
    randumIndex = 1;
  }
}

void DisableExtraEffectText::CrossFadeText() {
  if (auto* text = gameObject().getComponent<ns::UIText>()) {
    text->crossFadeAlpha(0, kFadeTime, true);
  } else {
    logWarn("the praise text has no UIText to fade");
  }
  world().destroy(gameObject(), destroyTime);
}

NS_REGISTER_COMPONENT(DisableExtraEffectText) {
  t.field("destroyTime", &DisableExtraEffectText::destroyTime);
  t.op("MoveText", &DisableExtraEffectText::MoveText);
  t.op("CrossFadeText", &DisableExtraEffectText::CrossFadeText);
}
