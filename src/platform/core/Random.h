#pragma once
// The run's seeded generator with the game's ranges.
#include <cstdint>
#include <random>
#include <vector>

namespace ns {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }
  /// Uniform in [0, 1], both ends included.
  float value();
  /// Uniform in [a, b], both ends included.
  float range(float a, float b);
  /// Uniform integer in [a, b): b is excluded; returns a when b <= a.
  int range(int a, int b);
  /// A uniformly chosen element; the container must not be empty.
  template <class C>
  auto& item(C& c) {
    return c[static_cast<std::size_t>(range(0, static_cast<int>(std::size(c))))];
  }

 private:
  std::mt19937_64 engine_;  // fully specified by the standard, so a seed repeats on every platform
};

}  // namespace ns
