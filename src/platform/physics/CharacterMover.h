#pragma once
// The capsule character mover: an upright capsule moved by explicit steps that collide with solid
// geometry and slide along it, climb steps up to `stepOffset` and slopes up to `slopeLimit`. Triggers
// see it like a kinematic body. It does not fall by itself: callers add gravity to their steps.
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace ns {

class CharacterMover : public Collider {
 public:
  /// Which sides the last move touched.
  enum CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };

  float radius = 0.5f;      ///< m
  float height = 2;         ///< m, total capsule length
  float slopeLimit = 45;    ///< degrees: steeper surfaces act as walls
  float stepOffset = 0.3f;  ///< m: ledges up to this height are climbed
  float skinWidth = 0.01f;  ///< m kept between the capsule and what it touches

  /// Moves by `delta` (world m) with collision; does nothing while disabled.
  void move(const Vec3& delta);
  /// True when the last move ended on a surface below the capsule.
  bool isGrounded() const { return grounded_; }
  /// m/s of the last move (actual displacement over the step's time).
  Vec3 velocity() const { return velocity_; }
  unsigned collisionFlags() const { return flags_; }

  ColliderShape description() const override;
  void appendWorldTriangles(std::vector<Vec3>&, std::vector<std::uint32_t>&) const override {}
  void onDisable() override;

 protected:
  bool isCharacter() const override { return true; }

 private:
  // A grounded mover asked for the same step from the same place, with nothing near it changed,
  // ends where it is: the last result stands and the sweeps are skipped (see move()).
  struct Rest {
    bool valid = false;
    Vec3 position{0};
    Vec3 delta{0};
    Vec4 shape{0};  // radius, height, skin width, step offset
    Vec3 scaledCenter{0};
    std::vector<std::uintptr_t> ids;  // what lay near, by address, in address order
    std::vector<Vec3> boxes;          // their broadphase boxes (two corners) and poses (origin, basis rows)
  };
  Vec4 shapeKey() const { return {radius, height, skinWidth, stepOffset}; }

  bool grounded_ = false;
  Vec3 velocity_{0};
  unsigned flags_ = None;
  Rest rest_;
};

}  // namespace ns
