/*
 * Both limits are tested before each step, so a limit of zero runs nothing; with neither set it
 * never returns.
 */
#include "HeadlessRunner.h"

#include "platform/core/World.h"

long runHeadless(ns::World& world, const RunLimits& limits) {
  const float dt = static_cast<float>(1.0 / limits.fps);
  long frames = 0;
  for (;;) {
    if (limits.frames && frames >= *limits.frames) break;
    if (limits.seconds && static_cast<double>(frames) * dt >= *limits.seconds) break;
    world.step(dt);
    ++frames;
  }
  return frames;
}
