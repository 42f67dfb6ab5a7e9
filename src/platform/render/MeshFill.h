#pragma once
// Shows the fill of a world-space bar: keeps its object's mesh scaled and shifted in step with the
// fill amount of the UIImage on the same object, so a health bar above a character shrinks towards
// its fill origin. The overlay draws images only on screen canvases; this gives images in the world
// their fill. Horizontal fills work along the object's own x axis, vertical ones along its y axis;
// an image that is not Filled, or a radial fill, leaves the mesh as designed. An empty bar hides its
// renderer.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ns {

class MeshFill : public Component {
 public:
  void onCreate() override;
  void onLateUpdate() override;

  /// The fill last applied to the mesh (1 before the first late update).
  float shownFill() const { return shown_; }

 private:
  void apply(float fill, int axis, bool fromMax);

  Vec3 baseScale_{1};
  Vec3 basePosition_{0};
  float shown_ = 1;
  bool applied_ = false;
  bool hidByFill_ = false;
};

}  // namespace ns
