#pragma once
// A half line in world space.
#include "platform/core/Math.h"

namespace ns {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  ///< unit
  Vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace ns
