#pragma once
// The world's clocks.

namespace ns {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;  ///< seconds of game time per fixed step
  static constexpr int kMaxFixedStepsPerFrame = 8;  ///< bounds the accumulator so slow frames cannot spiral
  static constexpr float kMaxDeltaTime = 0.25f;     ///< longest frame counted, in seconds

  float time = 0;                 ///< game time since start, s (scaled)
  float deltaTime = 0;            ///< game time of this frame, s (0 at time scale 0)
  float timeScale = 1;            ///< 0 freezes game time, timed calls, routines and fixed steps
  float unscaledTime = 0;         ///< real time of the loop since start, s
  float unscaledDeltaTime = 0;    ///< real time of this frame, s
  float fixedTime = 0;            ///< game time of the last fixed step, s
  float fixedDeltaTime = kFixedDeltaTime;
  bool inFixedStep = false;       ///< deltaTime reads fixedDeltaTime inside fixed steps
  long frameCount = 0;
};

}  // namespace ns
