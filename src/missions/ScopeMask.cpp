#include "missions/ScopeMask.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"

NS_REGISTER_COMPONENT(ScopeMask) { t.field("bars", &ScopeMask::bars); }

void ScopeMask::onLateUpdate() {
  const ns::UIImage* picture = gameObject().getComponent<ns::UIImage>();
  ns::RectTransform* rect = gameObject().getComponent<ns::RectTransform>();
  const ns::Canvas* canvas = gameObject().getComponentInParent<ns::Canvas>();
  if (!picture || !rect || !canvas) return;
  const ns::Vec2 window = canvas->size();
  const float aspect =
      picture->sprite && picture->sprite->height() > 0
          ? static_cast<float>(picture->sprite->width()) / static_cast<float>(picture->sprite->height())
          : window.x / window.y;
  rect->anchorMin = rect->anchorMax = ns::Vec2(0.5f);
  // A unit over on each side, so rounding never leaves a hairline of scene at an edge and the
  // renderer always sees a picture over the whole window (it then draws the scene in the lens only).
  rect->sizeDelta = {window.y * aspect + 2, window.y + 2};
  for (const auto& bar : bars) {
    if (ns::UIImage* image = bar.get(); image && image->enabled() != picture->enabled())
      image->setEnabled(picture->enabled());
  }
}
