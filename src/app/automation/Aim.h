#pragma once
// Turning the view by touch drags until the crosshair (the aim point's forward ray) lies on a part
// of a zombie or on the civilian, as a player would look around.
#include <optional>

#include "Gestures.h"
#include "Script.h"
#include "platform/core/GameObject.h"

class ZombieBehaviour;

namespace automation {

/// What the crosshair is to be brought onto: one collider object of a zombie, or of the civilian.
struct AimTarget {
  ns::Ref<ZombieBehaviour> zombie;  ///< null for the civilian
  ns::Ref<ns::GameObject> part;     ///< the collider's object aimed at
  AimPart kind = AimPart::Body;
  /// False once the zombie died or the part is gone.
  bool alive() const;
  /// The centre of the part's collider in world space.
  ns::Vec3 point() const;
};

/// The part of the nearest living zombie (or the civilian). With `inClearView`, only targets whose
/// part the aim point can see are chosen; `skip` passes over one zombie.
std::optional<AimTarget> nearestTarget(ns::World& world, AimPart part, bool inClearView,
                                       const ZombieBehaviour* skip = nullptr);
/// The aim point's ray hits that part (with `anyPart`: any collider of that zombie).
bool crosshairOn(ns::World& world, const AimTarget& target, bool anyPart = false);

/// Drags one finger over a free spot of the screen so the look camera's target faces a point; the
/// look camera turns by the drag's pixels times a factor that follows its field of view.
class ViewTurner {
 public:
  explicit ViewTurner(int finger) : finger_(finger) {}
  /// One frame of turning toward `point`. False when the scene has no look camera and aim point.
  bool turnToward(Frame& f, const ns::Vec3& point);
  /// Lifts the finger if it is down.
  void lift(ns::ScriptedInput& input);

 private:
  ns::Vec2 freeSpot(const ns::World& world) const;
  int finger_;
  bool down_ = false;
  ns::Vec2 at_{0};
};

/// The script step "aim": choose the nearest target and turn onto it within a time limit. When
/// `optional`, finding no living target within the limit ends the step instead of failing it.
class AimAt : public Gesture {
 public:
  AimAt(AimPart part, double limit, int finger, bool optional = false)
      : part_(part), limit_(limit), optional_(optional), turner_(finger) {}
  Progress step(Frame& f) override;
  void abandon(ns::ScriptedInput& input) override { turner_.lift(input); }

 private:
  AimPart part_;
  double limit_;
  bool optional_;
  ViewTurner turner_;
  std::optional<AimTarget> target_;
  std::optional<double> since_;
};

}  // namespace automation
