#pragma once
// The motion the rate and share pop-ups share: the panel scales in from nothing while the backdrop
// fades in, and shrinks away before the pop-up closes.
#include "platform/core/Ref.h"

namespace ns {
class Component;
class GameObject;
}  // namespace ns

namespace popupmotion {

/// Backdrop at alpha 0 at once (the start of every opening).
void hideBackdrop(const ns::Ref<ns::GameObject>& bg);
/// Panel from scale 0 to its own over 1 s (easeOutBack); backdrop to alpha 1 over 0.5 s (game time).
void tweenIn(const ns::Ref<ns::GameObject>& bg, const ns::Ref<ns::GameObject>& panel);
/// Panel to scale 0 over 0.2 s (linear); `owner`'s "CloseMe" 0.3 s later.
void shrinkAndClose(ns::Component& owner, const ns::Ref<ns::GameObject>& panel);
/// Panel back at scale 1, so the next opening scales to full size.
void resetScale(const ns::Ref<ns::GameObject>& panel);

}  // namespace popupmotion
