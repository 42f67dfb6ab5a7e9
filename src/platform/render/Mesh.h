#pragma once
// Triangle meshes for the renderer, and the procedural shapes scene files ask for by name.
// Triangles wind so that cross(b - a, c - a) points along the outward normal, which is clockwise
// when seen from the front in this left-handed world.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ns {

/// An axis-aligned box.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Quad };

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;           ///< unit, one per position
  std::vector<Vec2> uvs;               ///< one per position, origin bottom-left
  std::vector<std::uint32_t> indices;  ///< three per triangle
  Bounds bounds;                       ///< of the positions (set by the builders, or computeBounds())

  std::size_t vertexCount() const { return positions.size(); }
  std::size_t triangleCount() const { return indices.size() / 3; }
  void computeBounds();

  /// A box of `size` (full extents, m) centred on the origin: 24 vertices, 12 triangles. With a
  /// `cell` (m) each face is a grid of cells at most that long (at most 16 along a side), which
  /// gives lighting worked out per vertex the inner points it needs.
  static Mesh box(const Vec3& size, float cell = 0);
  /// An ellipsoid filling `size`: (rings + 1) * (segments + 1) vertices.
  static Mesh sphere(const Vec3& size, int segments = 16, int rings = 8);
  /// Y-up capsule: diameter size.x (size.z across), total height size.y (at least the diameter):
  /// (2 * capRings + 2) * (segments + 1) vertices, one row less when it is just a sphere.
  static Mesh capsule(const Vec3& size, int segments = 16, int capRings = 4);
  /// Y-up cylinder with caps: diameter size.x (size.z across), height size.y.
  static Mesh cylinder(const Vec3& size, int segments = 12);
  /// Flat ground of size.x by size.z in the XZ plane, facing +Y, split into `subdivisions` squared cells.
  static Mesh plane(const Vec3& size, int subdivisions = 10);
  /// A size.x by size.y rectangle in the XY plane facing -Z (towards a camera looking along +Z).
  static Mesh quad(const Vec3& size);
  /// The shape by kind: round shapes get 16 segments from 1 m across, 12 from 0.25 m, 8 below;
  /// boxes and planes split into cells of at most `cell` m when it is above 0.
  static Mesh make(MeshShape shape, const Vec3& size, float cell = 0);
};

}  // namespace ns
