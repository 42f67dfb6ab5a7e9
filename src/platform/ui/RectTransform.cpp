#include "platform/ui/RectTransform.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace ns {

Rect RectTransform::parentRect() const {
  GameObject* parent = gameObject().parent();
  if (parent) {
    if (const Canvas* c = parent->getComponent<Canvas>()) return c->rect();
    if (const RectTransform* rt = parent->getComponent<RectTransform>()) return rt->rect();
    if (const Canvas* c = parent->getComponentInParent<Canvas>()) return c->rect();
  }
  if (const UISystem* ui = world().system<UISystem>()) return {Vec2(0), ui->screenSize()};
  return {Vec2(0), Vec2(0)};
}

Rect RectTransform::rectIn(const Rect& pr) const {
  const Vec2 size = pr.size * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot * size, size};
}

Rect RectTransform::rect() const {
  if (const Canvas* c = gameObject().getComponent<Canvas>()) return c->rect();
  return rectIn(parentRect());
}

void RectTransform::sync() const {
  if (GameObject* parent = gameObject().parent()) {
    if (const RectTransform* rt = parent->getComponent<RectTransform>()) rt->sync();
  }
  placeIn(parentRect());
}

// The layout fields and the transform both say where the pivot is; whichever changed since the last
// sync wins. Code that sets anchoredPosition moves the object; a tween that moves the transform
// updates anchoredPosition; when neither changed, the transform follows the parent's layout.
Rect RectTransform::placeIn(const Rect& pr) const {
  if (const Canvas* c = gameObject().getComponent<Canvas>()) return c->rect();  // places itself
  return layOut(pr);
}

Rect RectTransform::layOut(const Rect& pr) const {
  const Vec2 refPoint = pr.min + pr.size * (anchorMin + (anchorMax - anchorMin) * pivot);
  Transform& tf = gameObject().transform();
  const Vec3 local = tf.localPosition();
  const bool movedByTransform = synced_ && Vec2(local) != lastLocal_ && anchoredPosition == lastAnchored_;
  if (movedByTransform) {
    // Components are never const objects; the const query only brings the field up to date.
    const_cast<RectTransform*>(this)->anchoredPosition = Vec2(local) - refPoint;
  } else if (const Vec3 placed(refPoint + anchoredPosition, local.z); placed != local) {
    // Left alone when already in place: a touch makes every pose below recompute.
    tf.setLocalPosition(placed);
  }
  lastAnchored_ = anchoredPosition;
  lastLocal_ = Vec2(tf.localPosition());
  synced_ = true;
  return rectIn(pr);
}

Rect RectTransform::screenRect() const {
  sync();
  const Rect r = rect();
  const glm::mat4 m = transform().localToWorldMatrix();
  Vec2 lo(1e30f), hi(-1e30f);
  for (Vec2 corner : {r.min, Vec2(r.max().x, r.min.y), r.max(), Vec2(r.min.x, r.max().y)}) {
    const Vec2 p(m * Vec4(corner, 0, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Component*, Vec2& out) {
  rect.sync();
  const glm::mat4 m = rect.transform().localToWorldMatrix();
  // The overlay is the z = 0 plane seen straight on, so only the 2D part of the matrix matters.
  const glm::mat3 m2(Vec3(m[0].x, m[0].y, 0), Vec3(m[1].x, m[1].y, 0), Vec3(m[3].x, m[3].y, 1));
  if (std::abs(glm::determinant(m2)) < 1e-12f) return false;
  out = Vec2(glm::inverse(m2) * Vec3(screenPoint, 1));
  return true;
}

bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Component* camera) {
  Vec2 local;
  return screenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.rect().contains(local);
}

NS_REGISTER_COMPONENT(RectTransform) {
  t.field("anchorMin", &RectTransform::anchorMin);
  t.field("anchorMax", &RectTransform::anchorMax);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchoredPosition", &RectTransform::anchoredPosition);
  t.field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace ns
