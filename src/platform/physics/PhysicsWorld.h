#pragma once
// The physics service: a fixed-step rigid-body world with ray casts, trigger volumes and collision
// reports. Each fixed step: colliders and kinematic bodies take their transforms, the world steps
// 0.02 s, dynamic bodies write their poses back, then trigger-enter and collision-enter reports go to
// the components of both objects (each told about the other).
//
// Reports: a trigger reports once per entry (again only after the pair was apart for a step); the test
// is on exact shapes, not bounds. Pairs need a Rigidbody or a CharacterMover on one side; collisions
// need a dynamic body on one side. Contact::normal points at the receiver, Contact::relativeVelocity is
// the other side's velocity minus the receiver's, taken before the step.
#include <memory>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/physics/PhysicsHandle.h"

namespace ns {

class Collider;
class GameObject;
class Rigidbody;
struct PhysicsWorldImpl;

/// Every layer but "Ignore Raycast".
constexpr unsigned kDefaultRaycastLayers = ~layerBit(kLayerIgnoreRaycast);
/// Rays longer than this are cut to it (single precision keeps about a millimetre at this range).
constexpr float kMaxRayDistance = 100000;

/// One ray hit. The pointers stay valid until the end of the frame (destruction runs there).
struct RaycastHit {
  Vec3 point{0};                         ///< world position of the hit
  Vec3 normal{0};                        ///< unit surface normal at the hit
  float distance = 0;                    ///< m from the ray's origin
  Collider* collider = nullptr;          ///< the collider hit
  GameObject* colliderObject = nullptr;  ///< the collider's object
  GameObject* object = nullptr;          ///< the owning rigid body's object, else the collider's object
  Rigidbody* rigidbody = nullptr;        ///< the owning rigid body, if any
};

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// m/s^2, default (0, -9.81, 0).
  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  /// Closest solid collider along the ray on a layer in `layerMask`; rays never hit trigger volumes,
  /// nor a shape the ray starts inside. `direction` need not be unit length.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask, RaycastHit& out);
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out, float maxDistance = kMaxRayDistance,
               unsigned layerMask = kDefaultRaycastLayers) {
    return raycast(origin, direction, maxDistance, layerMask, out);
  }
  /// Every solid hit along the ray, nearest first (a body's colliders each count).
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kMaxRayDistance,
                                     unsigned layerMask = kDefaultRaycastLayers);

  /// Layer pairs that do not collide (no contacts, no reports, the mover passes through).
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool layersCollide(int layerA, int layerB) const;

  /// Brings every collider (static ones too) to its object's transform now. Queries do this by
  /// themselves once per frame and after colliders were added, for everything but static objects.
  void syncTransforms();

  /// True while the handle's collider or body is registered.
  bool alive(const PhysicsHandle& h) const;
  /// Registered colliders (character movers included) and bodies.
  std::size_t colliderCount() const;
  std::size_t bodyCount() const;

  void fixedStep(World& world, float dt) override;

  /// The library side, for the physics components' own files.
  PhysicsWorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace ns
