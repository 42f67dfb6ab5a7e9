#pragma once
// Position, rotation and scale of one object relative to its parent.
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"

namespace ns {

class GameObject;

/// Coordinate space for translate and rotate.
enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    touch();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);
  /// Degrees, each in [0, 360).
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

  Vec3 position() const;
  /// The world position, worked out from the local values of this transform and of its stale
  /// ancestors up to the first current one, whose pose it uses, without making the stale poses
  /// current: they stay stale, so moving an ancestor later does not visit them. For a point read
  /// every frame of parts nothing else reads meanwhile (the head a health bar rides above, while
  /// nothing draws); equal to position() up to rounding.
  Vec3 peekPosition() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  /// Product of the scales up the parent chain.
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  /// Turns forward onto `target` (world point), keeping up close to `worldUp`.
  void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
  void translate(const Vec3& delta, Space space = Space::Self);
  /// Rotates by Euler angles (degrees).
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotateAround(const Vec3& axis, float degrees, Space space = Space::Self);

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const { return pose().matrix; }
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

  /// The world matrix drawing uses. Below (or at) the nearest object moved in fixed steps, the pose
  /// is placed between that object's last two fixed-step poses by the frame's interpolation
  /// fraction, so motion at 50 steps a second (or fewer, at a low time scale) looks smooth. An object
  /// game code moved since the last fixed step (a teleport) is drawn where it is.
  glm::mat4 drawMatrix() const;
  Vec3 drawPosition() const { return Vec3(drawMatrix()[3]); }
  Quat drawRotation() const;

  /// Marks this transform's world pose (and so its descendants') stale and widens its ancestors'
  /// reach to hold it; local changes and reparenting call it.
  void touch();
  /// Called by GameObject once a live object has a new parent: counts a structure change when
  /// watched (watchStructure), then touches.
  void reparented();
  /// Called by GameObject before this transform's object leaves `parent`.
  void leaving(const Transform& parent);
  /// Changes whenever the world pose is recomputed (a new stamp, unique in the world): a caller that
  /// kept the stamp of the pose it read knows the pose is the same while the stamp is.
  std::uint64_t poseStamp() const { return pose().stamp; }

  /// The cached world pose: `matrix` is the local-to-world matrix, `rotation` and `scale` the
  /// products up the parent chain (what rotation() and lossyScale() return).
  struct Pose {
    glm::mat4 matrix{1};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    std::uint64_t stamp = 0;
  };
  /// The world pose, recomputed first when stale: one read for position, rotation and scale.
  const Pose& worldPose() const { return pose(); }
  /// Asks the memory system early for the lines a pose read, a recompute or a move touches, for a
  /// loop over many objects: its object's link to its parent (just before the transform), the
  /// transform's flags, its pose and its local values. Objects start on a line and the transform on
  /// the next, so these are the object's first four lines. A hint only.
  void prefetchPose() const {
    const char* p = reinterpret_cast<const char*>(this);
    __builtin_prefetch(p - 32);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + sizeof(Transform) - 1);
  }

  /// Counts this transform's world-pose changes in World::watchedPoseChanges (services that keep
  /// copies of some objects' poses, such as the physics world, watch those objects). Stays on.
  void watch() { watched_ = true; }

  /// A bound, in m of this transform's own frame (before its own scale), on how far the origin of any
  /// descendant can lie from this origin, whatever the rotations below. It widens whenever a descendant
  /// moves farther out, is scaled up or joins, and never narrows. A service that keeps one box around a
  /// subtree (the physics world around an animated figure's hit zones) checks it instead of reading
  /// every descendant's pose. Widening a watched transform's reach counts as a watched pose change.
  float reach() const { return reach_; }
  /// Counts each change of this transform's scale, and each new parent of its object, in
  /// World::structureChanges (a service that built shapes at this scale, or relies on this parent,
  /// watches the chain). Stays on.
  void watchStructure() { structureWatched_ = true; }

 private:
  friend class World;
  // The last two fixed-step world poses of a transform moved inside fixed steps.
  struct Motion {
    Vec3 fromPosition{0}, toPosition{0};
    Quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
    bool fresh = true;        // tracked since this step began: there is no pose before it
    bool teleported = false;  // moved outside fixed steps since the last one
    // What turns the current world pose into the drawn one, worked out once a frame.
    long frame = -1;
    std::uint64_t changes = ~std::uint64_t{0};
    glm::mat4 correction{1};
    Quat correctionRotation{1, 0, 0, 0};
  };
  const Transform* interpolated() const;
  const Motion& correction() const;

  // The world pose is cached and recomputed only when stale. A stale transform has only stale
  // descendants, so marking a subtree stops at the first stale transform it meets: moving an object
  // many times in a frame marks its subtree once, and a pose read costs one flag test when nothing
  // above it moved. A read recomputes only the stale transforms up the chain.
  //
  // A watched transform counts each change from fresh to stale. Since a stale one is only marked
  // again after a read, a watcher that read every watched pose at its last look knows none of them
  // changed while the count stayed the same.
  const Pose& pose() const {
    if (!stale_) return pose_;
    return recompute();
  }
  const Pose& recompute() const;
  void markStale();
  /// The change without the reach (rotations leave every descendant's distance as it was).
  void changed();
  /// Widens the ancestors' reach to hold this transform's subtree where they do not yet.
  void widenAncestors();

  /// Notes a child that was read (recomputed) since this transform was last marked.
  void noteFreshChild(const Transform& child) const;

  GameObject* owner_;
  mutable bool stale_ = true;
  // The children read since this transform was last marked stale: marking visits only them, so it
  // passes by a figure's unread limbs and a mesh's leaves. Up to two are kept; past that, marking
  // visits every child. A child knows whether it is kept (or counted in the overflow).
  mutable bool freshOverflow_ = false;
  mutable bool listedFresh_ = false;
  bool watched_ = false;
  bool structureWatched_ = false;
  float reach_ = 0;
  mutable const Transform* freshKids_[2] = {nullptr, nullptr};
  mutable Pose pose_;
  std::unique_ptr<Motion> motion_;  // only for transforms moved in fixed steps
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
};

}  // namespace ns
