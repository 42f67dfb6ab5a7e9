#pragma once
// The benchmarks' navigation arena (a 100 x 100 floor and 30 seeded boxes 2-6 m wide, 2 m high) and
// the missions benchmark's spawn ring, shared by bench/nav, bench/missions and bench/peer so the peer
// engine's side (which reads the same data from text files) and ours run on one scene.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavSettings.h"

namespace nsbench {

inline std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
/// A seeded number in [0, 1].
inline float unit(std::uint32_t seed) { return float(mix(seed) & 0xffffff) / float(0xffffff); }

struct ArenaBox {
  ns::Vec3 centre, size;
};

/// A square plain of side `size` (the first box, its top at y = 0) and `boxes` seeded boxes.
inline std::vector<ArenaBox> arenaBoxes(float size = 100, int boxes = 30) {
  std::vector<ArenaBox> out{{{0, -0.5f, 0}, {size, 1, size}}};
  for (int i = 0; i < boxes; ++i) {
    const float x = (unit(i * 4 + 1) - 0.5f) * size * 0.9f, z = (unit(i * 4 + 2) - 0.5f) * size * 0.9f;
    out.push_back({{x, 1, z}, {2 + 4 * unit(i * 4 + 3), 2, 2 + 4 * unit(i * 4 + 4)}});
  }
  return out;
}

inline void addBox(ns::NavGeometry& g, const ns::Vec3& c, const ns::Vec3& size) {
  const auto base = std::uint32_t(g.vertices.size());
  const ns::Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i)
    g.vertices.push_back(c + ns::Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  static const std::uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces)
    for (std::uint32_t v : f) g.indices.push_back(base + v);
}

/// The arena's triangles for a navigation mesh build.
inline ns::NavGeometry arenaGeometry(float size = 100, int boxes = 30) {
  ns::NavGeometry g;
  for (const ArenaBox& b : arenaBoxes(size, boxes)) addBox(g, b.centre, b.size);
  return g;
}

/// Spawn point `i` of the ring 15..45 m around the centre (on the ground plane): golden-angle spread.
inline ns::Vec3 ringPoint(int i) {
  const float a = static_cast<float>(i) * 2.39996f;
  const float r = 15.0f + 30.0f * static_cast<float>(i % 97) / 97.0f;
  return {r * std::sin(a), 0, r * std::cos(a)};
}

}  // namespace nsbench
