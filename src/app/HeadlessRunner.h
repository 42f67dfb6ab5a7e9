#pragma once
// Steps the world with a fixed frame time as fast as it can, until a frame or time limit.
#include <optional>

namespace ns {
class World;
}

struct RunLimits {
  double fps = 60;
  std::optional<long> frames;
  std::optional<double> seconds;
};

/// Returns the number of frames run.
long runHeadless(ns::World& world, const RunLimits& limits);
