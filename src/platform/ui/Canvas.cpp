/*
 * Works out how many screen pixels one canvas unit covers and places a root canvas from that.
 * Screen size and reference resolution give the scale factor, size() divides the screen by it, and
 * rect() centres the result on the pivot. apply() writes the same factor into the transform, so
 * layout in canvas units and positions in pixels agree.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"

namespace ns {

Vec2 Canvas::screenSize() const {
  if (const UISystem* ui = world().system<UISystem>()) return ui->screenSize();
  return referenceResolution;
}

float Canvas::scaleFactor() const {
  const Vec2 screen = screenSize();
  // Keeps zero or negative sizes out of the logarithms below, and so out of the division in
  // size().
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  if (expand) return std::exp2(std::min(logW, logH));
  // Blending logarithms weighs doubling and halving equally. With a 1280x720 reference and a
  // 2560x720 screen the logs are 1 and 0: a match of 0.5 gives about 1.41, expand gives 1.
  return std::exp2(lerpClamped(logW, logH, matchWidthOrHeight));
}

Vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

Rect Canvas::rect() const {
  const Vec2 s = size();
  return {-0.5f * s, s};
}

void Canvas::apply() {
  GameObject* parent = gameObject().parent();
  if (parent && parent->getComponentInParent<Canvas>()) return;  // nested canvases follow their parent
  const float s = scaleFactor();
  // Only real changes touch the transform: a touch makes every pose under the canvas recompute.
  Transform& tf = transform();
  const Vec3 centre(0.5f * screenSize(), 0);
  if (tf.localPosition() != centre) tf.setLocalPosition(centre);
  if (tf.localRotation() != Quat(1, 0, 0, 0)) tf.setLocalRotation(Quat(1, 0, 0, 0));
  if (tf.localScale() != Vec3(s, s, 1)) tf.setLocalScale(Vec3(s, s, 1));
}

NS_REGISTER_COMPONENT(Canvas) {
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.field("expand", &Canvas::expand);
  t.field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace ns
