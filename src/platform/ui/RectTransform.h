#pragma once
// The layout rectangle of a UI object, anchored in its parent's rectangle. Its object's transform
// carries the pivot's position: under a canvas, world positions are screen pixels.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ns {

/// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
  Vec2 min{0};
  Vec2 size{0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  /// Edges included.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component {
 public:
  /// Anchor corners as fractions of the parent's rectangle.
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  /// The reference point as a fraction of this rectangle (0,0 lower-left; 1,0 lower-right).
  Vec2 pivot{0.5f};
  /// The pivot's offset from the anchors' reference point, in parent units.
  Vec2 anchoredPosition{0};
  /// Size added to the anchors' span (the size itself when both anchors coincide).
  Vec2 sizeDelta{100, 100};

  /// This rectangle in its own units, relative to its pivot.
  Rect rect() const;
  /// The rectangle on screen in pixels (bounding box of its corners: follows scale and rotation).
  Rect screenRect() const;
  /// Brings the transform and the layout fields into agreement (see the .cpp); queries do it themselves.
  void sync() const;
  /// sync() against a parent rectangle the caller already knows (walks over a whole canvas); returns rect().
  Rect placeIn(const Rect& parentRect) const;
  /// placeIn() for an object the caller knows carries no canvas (canvas walks).
  Rect layOut(const Rect& parentRect) const;

  void onCreate() override { sync(); }

 private:
  Rect parentRect() const;
  Rect rectIn(const Rect& parentRect) const;
  mutable Vec2 lastAnchored_{0};
  mutable Vec2 lastLocal_{0};
  mutable bool synced_ = false;
};

/// The point of `rect`'s plane under `screenPoint`, in rect units relative to its pivot. `camera` is
/// the camera of a world-space canvas; nullptr for the screen overlay. False when it cannot be
/// computed (a rectangle scaled to nothing).
bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Component* camera,
                                        Vec2& out);
/// True when `screenPoint` lies on the rectangle.
bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Component* camera = nullptr);

}  // namespace ns
