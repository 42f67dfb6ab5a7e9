#pragma once
// Implemented by components that carry solid level geometry (static colliders): the navigation
// mesh of a scene is built from the triangles of those on objects marked static.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ns {

class StaticGeometry {
 public:
  virtual ~StaticGeometry() = default;
  /// Appends this component's triangles in world space (three indices per triangle).
  virtual void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices) const = 0;
};

}  // namespace ns
