#include "platform/render/MeshFill.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UIImage.h"

namespace ns {

void MeshFill::onCreate() {
  baseScale_ = transform().localScale();
  basePosition_ = transform().localPosition();
  if (!gameObject().getComponent<UIImage>()) logWarn("no UIImage on the object; the mesh keeps its size");
  if (!gameObject().getComponent<Renderer>()) logWarn("no renderer on the object; nothing to fill");
}

void MeshFill::onLateUpdate() {
  const UIImage* image = gameObject().getComponent<UIImage>();
  if (!image || image->imageType != ImageType::Filled || image->fillMethod == FillMethod::Radial360) return;
  const float fill = image->fillAmount;
  // Transforms are touched only when the fill changed: most bars sit full for most of their life.
  if (applied_ && fill == shown_) return;
  apply(fill, image->fillMethod == FillMethod::Horizontal ? 0 : 1, image->fillOrigin == 1);
}

void MeshFill::apply(float fill, int axis, bool fromMax) {
  Renderer* renderer = gameObject().getComponent<Renderer>();
  if (!renderer) return;
  applied_ = true;
  shown_ = fill;
  if (fill <= 0) {
    // A zero scale would make a degenerate matrix; hide the mesh instead.
    if (renderer->enabled()) {
      renderer->setEnabled(false);
      hidByFill_ = true;
    }
    return;
  }
  if (hidByFill_) {
    renderer->setEnabled(true);
    hidByFill_ = false;
  }
  Vec3 scale = baseScale_;
  scale[axis] *= fill;
  // The kept edge is the one at the fill origin (min side for origin 0); the centre moves half the
  // lost length towards it, along the object's own axis as seen in its parent's space.
  const float lost = renderer->size[axis] * baseScale_[axis] * (1 - fill);
  Vec3 along(0);
  along[axis] = fromMax ? lost / 2 : -lost / 2;
  transform().setLocalScale(scale);
  transform().setLocalPosition(basePosition_ + transform().localRotation() * along);
}

NS_REGISTER_COMPONENT(MeshFill) {}

}  // namespace ns
