#pragma once
// Invisible walls around a level's playable ground, so nobody walks out into the fog.
//
// A level designer puts an object with this component under a level object, at the centre of the
// ground the player may cross, and sets `size`: the inner width (x), the wall height (y) and the
// inner depth (z), in the object's own axes. When the object is first active the component builds
// four box colliders just outside that rectangle as children named "BoundN", "BoundS", "BoundE"
// and "BoundW", on the "Ignore Raycast" layer: the player's capsule stops at them, shots pass
// through, and they are not static, so the zombies' navigation mesh does not see them. A copy of
// the object keeps the walls it was copied with.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class LevelBounds : public ns::Component {
 public:
  ns::Vec3 size{40, 4, 40};  ///< inner width, wall height, inner depth, m
  float thickness = 1;       ///< m, of each wall

  /// True when the world point lies inside the walls (on the ground plane, height ignored).
  bool contains(const ns::Vec3& world) const;

  void onCreate() override;

 private:
  void addWall(const char* name, const ns::Vec3& at, const ns::Vec3& extent);
};
