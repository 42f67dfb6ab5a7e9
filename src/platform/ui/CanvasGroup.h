#pragma once
// Alpha, interactivity and hit blocking for a whole subtree of UI objects.
#include "platform/core/Component.h"

namespace ns {

class GameObject;

class CanvasGroup : public Component {
 public:
  /// Multiplies the alpha of every graphic in the subtree.
  float alpha = 1;
  /// When false, buttons in the subtree do not fire.
  bool interactable = true;
  /// When false, the subtree's graphics are not hit by the overlay hit test.
  bool blocksRaycasts = true;
  /// Groups above this one have no effect on the subtree.
  bool ignoreParentGroups = false;
};

/// What the enabled groups on `obj` and its ancestors make of it.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState canvasGroupState(const GameObject& obj);

}  // namespace ns
