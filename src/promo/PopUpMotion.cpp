/*
 * Drives the pop-ups' scale and fade on objects the caller passes in, keeping no state between
 * calls. An empty reference skips only its own part of the motion.
 */
#include "promo/PopUpMotion.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIImage.h"

namespace popupmotion {
namespace {

void fade(const ns::Ref<ns::GameObject>& bg, float alpha, float seconds) {
  if (!bg) return;
  if (auto* image = bg->getComponent<ns::UIImage>()) image->crossFadeAlpha(alpha, seconds, false);
}

}  // namespace

void hideBackdrop(const ns::Ref<ns::GameObject>& bg) { fade(bg, 0, 0); }

void tweenIn(const ns::Ref<ns::GameObject>& bg, const ns::Ref<ns::GameObject>& panel) {
  if (panel) ns::tween::scaleFrom(*panel, {{"x", 0}, {"y", 0}, {"z", 0}, {"time", 1}, {"easetype", "easeOutBack"}});
  fade(bg, 1, 0.5f);
}

void shrinkAndClose(ns::Component& owner, const ns::Ref<ns::GameObject>& panel) {
  if (panel) ns::tween::scaleTo(*panel, {{"x", 0}, {"y", 0}, {"z", 0}, {"time", 0.2f}, {"easetype", "linear"}});
  // The 0.3 s delay outlasts the 0.2 s shrink, so the panel is gone before the close. It is asked
  // for even without a panel, so the pop-up still closes.
  owner.invoke("CloseMe", 0.3f);
}

void resetScale(const ns::Ref<ns::GameObject>& panel) {
  if (panel) panel->transform().setLocalScale(ns::Vec3(1));
}

}  // namespace popupmotion
