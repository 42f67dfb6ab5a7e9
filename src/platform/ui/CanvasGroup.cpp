/*
 * Folds the canvas groups on an object and its ancestors into one state: alphas multiply, and a
 * single false flag makes the result false.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ns {

GroupState canvasGroupState(const GameObject& obj) {
  GroupState s;
  for (const GameObject* o = &obj; o; o = o->parent()) {
    bool stop = false;
    for (const CanvasGroup* g : o->getComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after the object's whole group list, so groups beside the one that ignores its
    // parents still count; only ancestors are skipped.
    if (stop) break;
  }
  return s;
}

NS_REGISTER_COMPONENT(CanvasGroup) {
  t.field("alpha", &CanvasGroup::alpha);
  t.field("interactable", &CanvasGroup::interactable);
  t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace ns
