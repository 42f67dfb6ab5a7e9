/*
 * Ties colliders to the physics world and describes their shapes. Enabling a collider looks up the
 * world and adds it there; disabling or destroying removes it, and a live handle is what counts as
 * registered in between. Each shape class reports its raw fields through description(), and
 * appendWorldTriangles() turns that report into scaled, rotated world triangles. Mesh colliders
 * point the report either at their own arrays or at a cached procedural mesh, rebuilt when shape
 * or size changes.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace ns {

NS_REGISTER_COMPONENT(Collider) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("center", &Collider::center);
}
NS_REGISTER_COMPONENT(BoxCollider) {
  t.base<Collider>();
  t.field("size", &BoxCollider::size, {0, 100000});
}
NS_REGISTER_COMPONENT(SphereCollider) {
  t.base<Collider>();
  t.field("radius", &SphereCollider::radius, {0, 100000});
}
NS_REGISTER_COMPONENT(CapsuleCollider) {
  t.base<Collider>();
  t.field("radius", &CapsuleCollider::radius, {0, 100000});
  t.field("height", &CapsuleCollider::height, {0, 100000});
  t.field("direction", &CapsuleCollider::direction);
}
NS_REGISTER_ENUM(
    MeshColliderShape,
    {{"Custom", 0}, {"Box", 1}, {"Sphere", 2}, {"Capsule", 3}, {"Cylinder", 4}, {"Plane", 5}, {"Quad", 6}});
NS_REGISTER_COMPONENT(MeshCollider) {
  t.base<Collider>();
  t.field("shape", &MeshCollider::shape);
  t.field("size", &MeshCollider::size, {0, 100000});
  t.field("vertices", &MeshCollider::vertices);
  t.field("indices", &MeshCollider::indices);
}

// ---------------------------------------------------------------- registration

bool Collider::registered() const { return physics_ && physics_->alive(handle_); }

// A second call while registered changes nothing, so the collider is not added twice. When no
// physics world is found it stays unregistered, and the next enable looks again.
void Collider::onEnable() {
  if (registered()) return;
  physics_ = findPhysics(*this);
  if (physics_) physics_->impl().addCollider(*this);
}

// The handle is cleared even when the world no longer knows it, so a stale one is not kept.
void Collider::onDisable() {
  if (registered()) physics_->impl().removeCollider(handle_);
  handle_ = {};
}

// The qualified call bypasses virtual dispatch, so a subclass's onDisable() does not run from
// here.
void Collider::onDestroy() { Collider::onDisable(); }

void Collider::fieldWritten() {
  if (registered()) physics_->impl().noteFieldsWritten(*this);
}

// Walks from the collider's own object up to the root and returns the nearest registered body. A
// destroyed or unregistered body does not end the search: one further up can still be found.
Rigidbody* Collider::attachedRigidbody() const {
  for (GameObject* o = &gameObject(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->destroyed() && rb->registered()) return rb;
  return nullptr;
}

// A character reports its own object even when it sits under a body; other colliders report the
// body's object if they have one.
GameObject& Collider::reportObject() const {
  Rigidbody* rb = isCharacter() ? nullptr : attachedRigidbody();
  return rb ? rb->gameObject() : gameObject();
}

// ---------------------------------------------------------------- shapes

ColliderShape BoxCollider::description() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

ColliderShape SphereCollider::description() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

ColliderShape CapsuleCollider::description() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // Passed on unclamped; appendWorldTriangles() limits it to 0..2 before indexing with it.
  s.axis = direction;
  return s;
}

// ---------------------------------------------------------------- level triangles

namespace {
// A capsule along `axis` (a sphere when `halfCylinder` is 0) as rings of latitude; the ring count is odd
// so no ring sits on the equator and each half can be pushed out along the axis.
void appendRound(float r, float halfCylinder, int axis, std::vector<Vec3>& local, std::vector<std::uint32_t>& idx) {
  constexpr int kRings = 5, kSegments = 8;
  Vec3 along(0), e1(0), e2(0);
  // e1 and e2 are the next two axes in cyclic order, so `axis` must already be within 0..2.
  along[axis] = 1;
  e1[(axis + 1) % 3] = 1;
  e2[(axis + 2) % 3] = 1;
  const auto base = static_cast<std::uint32_t>(local.size());
  for (int k = 0; k <= kRings; ++k) {
    // Five rings give six vertex rows, at -90, -54, -18, 18, 54 and 90 degrees: the first three
    // shift down by halfCylinder, the last three up.
    const float phi = glm::radians(-90.0f + 180.0f * static_cast<float>(k) / kRings);
    for (int j = 0; j < kSegments; ++j) {
      const float th = glm::two_pi<float>() * static_cast<float>(j) / kSegments;
      const Vec3 dir = std::cos(phi) * (std::cos(th) * e1 + std::sin(th) * e2) + std::sin(phi) * along;
      local.push_back(r * dir + along * (phi > 0 ? halfCylinder : -halfCylinder));
    }
  }
  for (int k = 0; k < kRings; ++k)
    for (int j = 0; j < kSegments; ++j) {
      const std::uint32_t a = base + k * kSegments + j, b = base + k * kSegments + (j + 1) % kSegments;
      const std::uint32_t c = a + kSegments, d = b + kSegments;
      if (k > 0) idx.insert(idx.end(), {a, b, d});  // the pole rows would be degenerate
      if (k < kRings - 1) idx.insert(idx.end(), {a, d, c});
    }
}

void appendBox(const Vec3& half, std::vector<Vec3>& local, std::vector<std::uint32_t>& idx) {
  const auto base = static_cast<std::uint32_t>(local.size());
  // The bits of i pick the corner's signs, x from bit 0, y from bit 1, z from bit 2: corner 5 is
  // (+x, -y, +z).
  for (int i = 0; i < 8; ++i)
    local.push_back({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
  for (std::uint32_t i :
       {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3})
    idx.push_back(base + i);
}
}  // namespace

// Appends to both arrays without clearing them, so several colliders can share one buffer.
// Triggers add nothing.
void Collider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices) const {
  if (isTrigger) return;
  const ColliderShape d = description();
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale(), a = glm::abs(scale);
  std::vector<Vec3> local;
  std::vector<std::uint32_t> idx;
  switch (d.kind) {
    case ColliderShape::Kind::Box:
      appendBox(glm::abs(d.size) * a * 0.5f, local, idx);
      break;
    case ColliderShape::Kind::Sphere:
      // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale
      // (1, 3, 2) becomes 1.5.
      appendRound(std::abs(d.radius) * std::max({a.x, a.y, a.z}), 0, 1, local, idx);
      break;
    case ColliderShape::Kind::Capsule: {
      // The radius follows the larger scale across the axis, the height the scale along it. Radius
      // 0.5, height 2, axis 1 and scale (1, 2, 3) give r = 1.5 and a half cylinder of 2 - 1.5 =
      // 0.5. A height below two radii leaves a sphere.
      const int axis = std::clamp(d.axis, 0, 2);
      const float r = std::abs(d.radius) * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      appendRound(r, std::max(std::abs(d.height) * a[axis] * 0.5f - r, 0.0f), axis, local, idx);
      break;
    }
    case ColliderShape::Kind::Mesh:
      if (!d.vertices || !d.indices) return;
      // The signed scale is used here, so a negative one mirrors the mesh.
      for (const Vec3& v : *d.vertices) local.push_back(v * scale);
      // Leftover indices that do not fill a triangle are dropped: 8 indices give two triangles.
      for (std::size_t i = 0; i + 2 < d.indices->size(); i += 3) {
        const int i0 = (*d.indices)[i], i1 = (*d.indices)[i + 1], i2 = (*d.indices)[i + 2];
        const int n = static_cast<int>(local.size());
        // One bad index skips just its own triangle.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        idx.insert(idx.end(),
                   {static_cast<std::uint32_t>(i0), static_cast<std::uint32_t>(i1), static_cast<std::uint32_t>(i2)});
      }
      break;
  }
  const Vec3 p = t.position(), offset = d.center * scale;
  const Quat q = t.rotation();
  // Must be read before the vertices are appended: with 10 already there, local index 3 becomes
  // 13.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (const Vec3& v : local) vertices.push_back(p + q * (offset + v));
  for (std::uint32_t i : idx) indices.push_back(base + i);
}

// ---------------------------------------------------------------- procedural meshes

namespace {
void appendCylinder(float r, float half, std::vector<Vec3>& local, std::vector<std::uint32_t>& idx) {
  constexpr int kSegments = 12;
  const auto base = static_cast<std::uint32_t>(local.size());
  local.push_back({0, -half, 0});
  local.push_back({0, half, 0});
  for (int j = 0; j < kSegments; ++j) {
    const float th = glm::two_pi<float>() * static_cast<float>(j) / kSegments;
    local.push_back({r * std::cos(th), -half, r * std::sin(th)});
    local.push_back({r * std::cos(th), half, r * std::sin(th)});
  }
  for (std::uint32_t j = 0; j < kSegments; ++j) {
    // After the two cap centres each segment holds a bottom and a top vertex, so a + 1 is above a.
    // The last segment wraps: for j = 11, b is base + 2 again.
    const std::uint32_t a = base + 2 + 2 * j, b = base + 2 + 2 * ((j + 1) % kSegments);
    idx.insert(idx.end(), {a, b, a + 1, b, b + 1, a + 1, base, b, a, base + 1, a + 1, b + 1});
  }
}
}  // namespace

void MeshCollider::buildProcedural() const {
  // The emptiness test forces the first build even if shape and size equal the cached starting
  // values.
  if (builtShape_ == shape && builtSize_ == size && !builtVertices_.empty()) return;
  builtShape_ = shape;
  builtSize_ = size;
  const Vec3 half = glm::abs(size) * 0.5f;
  std::vector<Vec3> v;
  std::vector<std::uint32_t> idx;
  switch (shape) {
    // description() does not come here for Custom, which uses its own arrays.
    case MeshColliderShape::Custom:
    case MeshColliderShape::Box:
      appendBox(half, v, idx);
      break;
    case MeshColliderShape::Sphere:
      appendRound(std::max({half.x, half.y, half.z}), 0, 1, v, idx);
      break;
    case MeshColliderShape::Capsule:
      // size.x is the diameter and size.y the full height; size.z is ignored. Size (1, 2, 1) gives
      // radius 0.5 and half cylinder 0.5.
      appendRound(half.x, std::max(half.y - half.x, 0.0f), 1, v, idx);
      break;
    case MeshColliderShape::Cylinder:
      appendCylinder(half.x, half.y, v, idx);
      break;
    case MeshColliderShape::Plane:
      v = {{-half.x, 0, -half.z}, {half.x, 0, -half.z}, {half.x, 0, half.z}, {-half.x, 0, half.z}};
      idx = {0, 2, 1, 0, 3, 2};
      break;
    case MeshColliderShape::Quad:
      v = {{-half.x, -half.y, 0}, {half.x, -half.y, 0}, {half.x, half.y, 0}, {-half.x, half.y, 0}};
      idx = {0, 2, 1, 0, 3, 2};
      break;
  }
  builtVertices_ = std::move(v);
  builtIndices_.assign(idx.begin(), idx.end());
}

// The result points into this collider's vectors instead of copying them, so it must not outlive
// the collider, and a later rebuild changes what it shows.
ColliderShape MeshCollider::description() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.center = center;
  if (shape == MeshColliderShape::Custom) {
    s.vertices = &vertices;
    s.indices = &indices;
  } else {
    buildProcedural();
    s.size = size;  // part of the shape's identity: a new size means new triangles
    s.vertices = &builtVertices_;
    s.indices = &builtIndices_;
  }
  return s;
}

}  // namespace ns
