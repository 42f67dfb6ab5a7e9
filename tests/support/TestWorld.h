#pragma once
// A world for tests: assets from tests/fixtures (or assets/), fixed 60 fps frames.
#include <filesystem>
#include <string>

#include "platform/core/World.h"

namespace nstest {

inline std::filesystem::path fixtures() { return std::filesystem::path(NS_TESTS_DIR) / "fixtures"; }
inline std::filesystem::path gameAssets() { return std::filesystem::path(NS_ASSETS_DIR); }

struct TestWorld {
  explicit TestWorld(std::filesystem::path assets = fixtures(), std::uint64_t seed = 1) : world({std::move(assets), seed}) {}
  /// Runs `n` frames of `dt` seconds.
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  /// Runs frames until `seconds` of real time have passed.
  void seconds(float s, float dt = 1.0f / 60.0f) {
    const int n = static_cast<int>(s / dt + 0.5f);
    frames(n, dt);
  }
  ns::World world;
};

}  // namespace nstest
