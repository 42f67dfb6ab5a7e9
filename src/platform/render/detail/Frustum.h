#pragma once
// The clip volume of a camera as six planes, and the test of a box against them.
#include <array>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace ns {

/// The six planes (inward normal xyz, offset w) of a view-projection matrix's clip volume (z -w..w).
inline std::array<Vec4, 6> frustumPlanes(const glm::mat4& vp) {
  const glm::mat4 t = glm::transpose(vp);
  return {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
}

/// True when the box lies wholly outside one of the planes (so nothing of it can be seen).
inline bool outsideFrustum(const std::array<Vec4, 6>& planes, const Bounds& b) {
  for (const Vec4& p : planes) {
    // The box corner furthest along the plane's normal.
    const Vec3 v(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(Vec3(p), v) + p.w < 0) return true;
  }
  return false;
}

}  // namespace ns
