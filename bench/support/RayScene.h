#pragma once
// The ray-cast benchmarks' scene: 1,000 seeded boxes over a 200 x 200 m field and 100,000 rays of 60 m
// through it (the same draws every run), shared by bench/physics and bench/peer; the peer engine's side
// reads it from a dump of these very numbers.
#include <random>
#include <vector>

#include "platform/core/Math.h"

namespace nsbench {

inline constexpr int kBoxes = 1000;
inline constexpr int kRays = 100000;
inline constexpr float kRayLength = 60;

struct Box {
  ns::Vec3 position, size;
  float yaw;  // degrees
};
struct Ray {
  ns::Vec3 origin, direction;
};

// A level-sized field of boxes and rays through it, the same for both runs.
struct RayScene {
  std::vector<Box> boxes;
  std::vector<Ray> rays;
  RayScene() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> field(-100, 100), height(0, 6), size(0.5f, 4), yaw(0, 360), unit(-1, 1);
    for (int i = 0; i < kBoxes; ++i)
      boxes.push_back({{field(rng), height(rng), field(rng)}, {size(rng), size(rng), size(rng)}, yaw(rng)});
    for (int i = 0; i < kRays; ++i) {
      ns::Vec3 d(unit(rng), unit(rng) * 0.2f, unit(rng));
      if (glm::length(d) < 1e-3f) d = {1, 0, 0};
      rays.push_back({{field(rng), 1 + height(rng) * 0.5f, field(rng)}, glm::normalize(d)});
    }
  }
};

inline const RayScene& rayScene() {
  static const RayScene s;
  return s;
}

}  // namespace nsbench
