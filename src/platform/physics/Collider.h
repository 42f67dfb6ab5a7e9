#pragma once
// Collider components: the solid or trigger shapes of an object. Sizes come from the fields, scaled by
// the object's world scale; the shape follows the object's transform every fixed step. A collider on an
// object with a Rigidbody, or below one, belongs to that body (it moves with it and reports as it).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/StaticGeometry.h"
#include "platform/core/WatchedField.h"
#include "platform/physics/PhysicsHandle.h"

namespace ns {

class PhysicsWorld;
class Rigidbody;
class Collider;

/// A collider's shape in its own frame, before the object's scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0};
  Vec3 size{1};                                 ///< box: full edge lengths
  float radius = 0.5f;                          ///< sphere, capsule
  float height = 2;                             ///< capsule: total length including both caps
  int axis = 1;                                 ///< capsule: 0 X, 1 Y, 2 Z
  const std::vector<Vec3>* vertices = nullptr;  ///< mesh
  const std::vector<int>* indices = nullptr;    ///< mesh: three per triangle
};

/// A collider's shape field: read as its value; a write tells the physics world, which looks at the
/// collider's fields at its next sync or query. A hit zone that shares its figure's box is looked at
/// only then, so a frame's sync reads none of a zombie's zones.
template <class T>
using ShapeField = WatchedField<T, Collider>;

// Cache-line aligned: the fields a sync compares for a collider outside any figure lie in its second
// and third lines, which no other object shares.
class alignas(64) Collider : public Component, public StaticGeometry {
 private:
  friend struct PhysicsWorldImpl;
  PhysicsWorld* physics_ = nullptr;
  PhysicsHandle handle_;

 public:
  /// A trigger volume reports entries and is never hit by rays or pushed against.
  ShapeField<bool> isTrigger{*this, false};
  /// Shape centre in the object's local frame.
  ShapeField<Vec3> center{*this, Vec3(0)};

  /// This collider's shape, unscaled.
  virtual ColliderShape description() const = 0;
  /// The enabled Rigidbody on this object or its nearest ancestor that has one, or nullptr.
  Rigidbody* attachedRigidbody() const;
  /// The object reports and ray hits name: the attached body's object, else this collider's object.
  GameObject& reportObject() const;
  /// The physics-world handle while registered (absent otherwise).
  PhysicsHandle handle() const { return handle_; }
  bool registered() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  /// World-space triangles of solid colliders (triggers add none).
  void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices) const override;

 protected:
  /// Solid and trigger colliders join bodies; the character mover is its own kinematic shape.
  virtual bool isCharacter() const { return false; }
  PhysicsWorld* physics() const { return physics_; }

 private:
  template <class, class>
  friend class WatchedField;
  /// A shape field was written: the physics world looks at this collider at its next sync or query.
  void fieldWritten();
};

class BoxCollider : public Collider {
 public:
  ShapeField<Vec3> size{*this, Vec3(1)};  ///< edge lengths, m
  ColliderShape description() const override;
};

class SphereCollider : public Collider {
 public:
  ShapeField<float> radius{*this, 0.5f};  ///< m; scaled by the largest axis of the object's scale
  ColliderShape description() const override;
};

class CapsuleCollider : public Collider {
 public:
  ShapeField<float> radius{*this, 0.5f};  ///< m
  ShapeField<float> height{*this, 2.0f};  ///< m, total length including the caps
  ShapeField<int> direction{*this, 1};    ///< the long axis: 0 X, 1 Y, 2 Z
  ColliderShape description() const override;
};

/// Where a MeshCollider's triangles come from: its own lists, or a procedural shape of `size` laid out
/// as the renderer lays out the shape of the same name.
enum class MeshColliderShape { Custom, Box, Sphere, Capsule, Cylinder, Plane, Quad };

/// A triangle mesh (double-sided). Static or kinematic use only: it never joins a dynamic body's shape.
class MeshCollider : public Collider {
 public:
  /// Custom: `vertices`/`indices`. Box, Sphere, Capsule, Cylinder: filling `size` (Y up); Plane: size.x by
  /// size.z in XZ; Quad: size.x by size.y in XY.
  MeshColliderShape shape = MeshColliderShape::Custom;
  Vec3 size{1};                ///< full extents of a procedural shape, m
  std::vector<Vec3> vertices;  ///< local positions (Custom)
  std::vector<int> indices;    ///< three per triangle (Custom)
  ColliderShape description() const override;

 private:
  void buildProcedural() const;
  mutable std::vector<Vec3> builtVertices_;
  mutable std::vector<int> builtIndices_;
  mutable MeshColliderShape builtShape_ = MeshColliderShape::Custom;
  mutable Vec3 builtSize_{0};
};

}  // namespace ns
