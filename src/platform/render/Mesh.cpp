/*
 * Builds indexed triangle meshes for simple shapes centred on the origin. Boxes are assembled from
 * addFace, spheres and capsules list rows of latitude for revolve, and cylinders join their own
 * side wall to two addCap discs; planes and quads write their vertices directly. Vertices are
 * repeated along texture seams and hard edges, because one vertex holds a single normal and uv.
 * Each builder finishes with computeBounds(), and make() chooses how finely a shape is split
 * before calling its builder.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Register.h"

namespace ns {

NS_REGISTER_ENUM(MeshShape, {{"box", 0}, {"sphere", 1}, {"capsule", 2}, {"cylinder", 3}, {"plane", 4}, {"quad", 5}});

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::uint32_t addVertex(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
  m.positions.push_back(p);
  // Callers may pass a normal of any length except zero; revolve and cylinder pass directions
  // divided by the radii.
  m.normals.push_back(glm::normalize(n));
  m.uvs.push_back(uv);
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Most cells along one side of a split face.
constexpr int kMaxFaceCells = 16;

int cellsAlong(float extent, float cell) {
  if (cell <= 0) return 1;
  // The small subtraction stops rounding from adding a cell: a 1 m side with 0.25 m cells stays at
  // 4 even if the quotient comes out slightly above. A side shorter than one cell still gets 1.
  return std::clamp(static_cast<int>(std::ceil(extent / cell - 1e-4f)), 1, kMaxFaceCells);
}

// One flat face, split into cells at most `cell` long (0: one quad): u and v span it, with
// cross(u, v) = -n so the corners (-u-v, -u+v, +u+v, +u-v) wind outward.
void addFace(Mesh& m, const Vec3& n, const Vec3& v, const Vec3& half, float cell) {
  // For the face towards -Z with v up, u comes out as +X, so the texture runs left to right for a
  // viewer looking along +Z.
  const Vec3 u = glm::cross(n, v);
  const Vec3 c = n * half, du = u * half, dv = v * half;
  const int nu = cellsAlong(2 * glm::length(du), cell), nv = cellsAlong(2 * glm::length(dv), cell);
  // Indices are relative to the vertices already in the mesh, which lets several faces be appended
  // to one another.
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  for (int i = 0; i <= nu; ++i) {
    const float fu = static_cast<float>(i) / static_cast<float>(nu);
    for (int k = 0; k <= nv; ++k) {
      const float fv = static_cast<float>(k) / static_cast<float>(nv);
      addVertex(m, c + du * (2 * fu - 1) + dv * (2 * fv - 1), n, {fu, fv});
    }
  }
  const auto at = [&](int i, int k) { return first + static_cast<std::uint32_t>(i * (nv + 1) + k); };
  for (int i = 0; i < nu; ++i) {
    for (int k = 0; k < nv; ++k) {
      // The first edge is v and the second u + v, whose cross product is n; swapping two corners
      // would turn the face inward.
      addTriangle(m, at(i, k), at(i, k + 1), at(i + 1, k + 1));
      addTriangle(m, at(i, k), at(i + 1, k + 1), at(i + 1, k));
    }
  }
}

// A ring of latitude: polar angle from +Y, and a vertical offset (capsules split at the equator).
struct Row {
  float theta;
  float offset;
};

// Rows of latitude joined into a closed surface of revolution around Y. `radius` scales the unit
// directions (x, y, z separately); normals follow the inverse scale so they stay perpendicular.
Mesh revolve(const std::vector<Row>& rows, int segments, const Vec3& radius) {
  Mesh m;
  // The extra column repeats the first one's positions with a texture u of 1; sharing column 0
  // would squeeze the whole texture backwards into the last segment.
  const int cols = segments + 1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const float st = std::sin(rows[i].theta), ct = std::cos(rows[i].theta);
    for (int j = 0; j < cols; ++j) {
      const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const Vec3 dir(st * std::cos(phi), ct, st * std::sin(phi));
      const Vec3 p = dir * radius + Vec3(0, rows[i].offset, 0);
      const float v = 1 - static_cast<float>(i) / static_cast<float>(rows.size() - 1);
      // Dividing by the radius gives the true normal of a stretched surface, and the floor avoids
      // a division by zero when one dimension is flat.
      addVertex(m, p, dir / glm::max(radius, Vec3(1e-6f)), {static_cast<float>(j) / static_cast<float>(segments), v});
    }
  }
  const auto at = [cols](std::size_t i, int j) { return static_cast<std::uint32_t>(i * cols + j); };
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    for (int j = 0; j < segments; ++j) {
      const auto a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
      if (i > 0) addTriangle(m, a, b, c);  // the top pole's row collapses to a point
      // The bottom pole's row is a point too, so the triangle with two corners there is left out.
      // A sphere of 16 segments and 8 rings thus has 224 triangles, not 256.
      if (i + 2 < rows.size()) addTriangle(m, a, c, d);
    }
  }
  return m;
}

// The rim gets its own vertices, since its normals point along Y while the side wall's point
// outward. The winding depends on `sign`, because the same order seen from below would face into
// the solid.
void addCap(Mesh& m, float y, float sign, const Vec3& radius, int segments) {
  const Vec3 n(0, sign, 0);
  const auto centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  for (int j = 0; j <= segments; ++j) {
    const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    const float c = std::cos(phi), s = std::sin(phi);
    addVertex(m, {c * radius.x, y, s * radius.z}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (int j = 0; j < segments; ++j) {
    const auto p = first + static_cast<std::uint32_t>(j);
    if (sign > 0)
      addTriangle(m, centre, p + 1, p);
    else
      addTriangle(m, centre, p, p + 1);
  }
}

}  // namespace

void Mesh::computeBounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  // Starts from a real vertex; starting from zero would stretch the box to the origin for a mesh
  // lying away from it.
  bounds = {positions[0], positions[0]};
  for (const Vec3& p : positions) {
    bounds.min = glm::min(bounds.min, p);
    bounds.max = glm::max(bounds.max, p);
  }
}

Mesh Mesh::box(const Vec3& size, float cell) {
  Mesh m;
  const Vec3 half = size * 0.5f;
  const Vec3 up(0, 1, 0), fwd(0, 0, 1);
  addFace(m, {0, 0, -1}, up, half, cell);
  addFace(m, {0, 0, 1}, up, half, cell);
  addFace(m, {-1, 0, 0}, up, half, cell);
  addFace(m, {1, 0, 0}, up, half, cell);
  // Up is parallel to these two normals and would give a zero u, so v runs along Z instead. The
  // opposite signs make u +X on both faces.
  addFace(m, {0, 1, 0}, fwd, half, cell);
  addFace(m, {0, -1, 0}, -fwd, half, cell);
  m.computeBounds();
  return m;
}

Mesh Mesh::sphere(const Vec3& size, int segments, int rings) {
  // Three segments are the fewest that enclose a volume, and two rings leave one row between the
  // poles.
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  std::vector<Row> rows;
  for (int i = 0; i <= rings; ++i) rows.push_back({kPi * static_cast<float>(i) / static_cast<float>(rings), 0});
  Mesh m = revolve(rows, segments, size * 0.5f);
  m.computeBounds();
  return m;
}

Mesh Mesh::capsule(const Vec3& size, int segments, int capRings) {
  segments = std::max(3, segments);
  capRings = std::max(1, capRings);
  const float r = size.x * 0.5f;
  // A size of 1 by 2 by 1 gives r 0.5 and straight 0.5, so the caps reach from 0.5 to 1 and the
  // total height is 2. A height below the diameter gives 0, and the result is as tall as size.x.
  const float straight = std::max(0.0f, size.y * 0.5f - r);  // half the cylinder between the caps
  // The upper half runs from the pole to the equator, raised by `straight`, and the lower half
  // from the equator down, lowered by it. The two equator rows share an angle, so the band between
  // them is the straight wall.
  std::vector<Row> rows;
  for (int i = 0; i <= capRings; ++i)
    rows.push_back({0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings), straight});
  // Without a straight part the two equators coincide: one row serves both halves.
  for (int i = straight > 0 ? 0 : 1; i <= capRings; ++i)
    rows.push_back({0.5f * kPi * (1 + static_cast<float>(i) / static_cast<float>(capRings)), -straight});
  Mesh m = revolve(rows, segments, {r, r, size.z * 0.5f});
  m.computeBounds();
  return m;
}

Mesh Mesh::cylinder(const Vec3& size, int segments) {
  segments = std::max(3, segments);
  // The directions below have y 0, so the 1 only serves as a harmless divisor; the height comes
  // from h.
  const Vec3 radius(size.x * 0.5f, 1, size.z * 0.5f);
  const float h = size.y * 0.5f;
  Mesh m;
  // The top row has to come first: the side indices below take it as starting at vertex 0 and the
  // bottom row as starting at `cols`.
  for (float y : {h, -h}) {
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const Vec3 dir(std::cos(phi), 0, std::sin(phi));
      addVertex(m, {dir.x * radius.x, y, dir.z * radius.z}, dir / glm::max(radius, Vec3(1e-6f)),
                {static_cast<float>(j) / static_cast<float>(segments), y > 0 ? 1.0f : 0.0f});
    }
  }
  const auto cols = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
    addTriangle(m, j, j + 1, cols + j + 1);  // top row first, as in revolve()
    addTriangle(m, j, cols + j + 1, cols + j);
  }
  addCap(m, h, 1, radius, segments);
  addCap(m, -h, -1, radius, segments);
  m.computeBounds();
  return m;
}

Mesh Mesh::plane(const Vec3& size, int subdivisions) {
  const int n = std::max(1, subdivisions);
  Mesh m;
  for (int i = 0; i <= n; ++i) {
    for (int k = 0; k <= n; ++k) {
      const float fx = static_cast<float>(i) / static_cast<float>(n),
                  fz = static_cast<float>(k) / static_cast<float>(n);
      addVertex(m, {(fx - 0.5f) * size.x, 0, (fz - 0.5f) * size.z}, {0, 1, 0}, {fx, fz});
    }
  }
  // Vertices were added with z running fastest, so one step in x skips n + 1 of them. The default
  // 10 subdivisions make 121 vertices and 200 triangles.
  const auto at = [n](int i, int k) { return static_cast<std::uint32_t>(i * (n + 1) + k); };
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      addTriangle(m, at(i, k), at(i, k + 1), at(i + 1, k + 1));
      addTriangle(m, at(i, k), at(i + 1, k + 1), at(i + 1, k));
    }
  }
  m.computeBounds();
  return m;
}

Mesh Mesh::quad(const Vec3& size) {
  Mesh m;
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  const Vec3 n(0, 0, -1);
  const auto i0 = addVertex(m, {-hx, -hy, 0}, n, {0, 0});
  const auto i1 = addVertex(m, {-hx, hy, 0}, n, {0, 1});
  const auto i2 = addVertex(m, {hx, hy, 0}, n, {1, 1});
  const auto i3 = addVertex(m, {hx, -hy, 0}, n, {1, 0});
  // Same corner order as a box face: up first, then across, which faces -Z.
  addTriangle(m, i0, i1, i2);
  addTriangle(m, i0, i2, i3);
  m.computeBounds();
  return m;
}

namespace {

// Segments around a round shape of `size` made by kind: small parts (eyes, bolts, lamp bulbs) show
// few pixels even through a scope, and every triangle costs a software rasteriser.
int roundSegments(const Vec3& size, int full) {
  // The longest side decides, so a thin but long pole keeps the full count.
  const float extent = std::max({size.x, size.y, size.z});
  return extent >= 1 ? full : extent >= 0.25f ? 12 : 8;
}

}  // namespace

Mesh Mesh::make(MeshShape shape, const Vec3& size, float cell) {
  switch (shape) {
    case MeshShape::Box:
      return box(size, cell);
    case MeshShape::Sphere: {
      const int segments = roundSegments(size, 16);
      // Half as many rings as segments keeps the angular steps equal, as latitude spans half a
      // turn: 16 gives 8, 12 gives 6.
      return sphere(size, segments, segments / 2);
    }
    case MeshShape::Capsule: {
      const int segments = roundSegments(size, 16);
      // Each cap spans a quarter turn, hence a quarter of the segments.
      return capsule(size, segments, segments / 4);
    }
    case MeshShape::Cylinder:
      // The limit of 12 means only cylinders under 0.25 m get fewer, namely 8.
      return cylinder(size, std::min(12, roundSegments(size, 16)));
    case MeshShape::Plane:
      // One count serves both axes, taken from the longer side: 40 by 10 m with 5 m cells is split
      // 8 ways each, into cells of 5 by 1.25 m.
      return cell > 0 ? plane(size, cellsAlong(std::max(size.x, size.z), cell)) : plane(size);
    case MeshShape::Quad:
      return quad(size);
  }
  // Reached only by a value outside the enum, which becomes an unsplit box.
  return box(size);
}

}  // namespace ns
