#pragma once
// The world's clocks. Game time is real time scaled by `timeScale`, and stands still while the
// clock is stopped (lost focus); fixed steps consume game time 0.02 s at a time. Drawing places what
// moved in fixed steps between its last two fixed-step poses by `interpolationFraction`.

namespace ns {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;  ///< seconds of game time per fixed step
  static constexpr int kMaxFixedStepsPerFrame = 8;  ///< bounds the accumulator so slow frames cannot spiral
  static constexpr float kMaxDeltaTime = 0.25f;     ///< longest frame counted, in seconds

  float time = 0;                 ///< game time since start, s (scaled)
  float deltaTime = 0;            ///< game time of this frame, s (0 at time scale 0); fixedDeltaTime inside fixed steps
  float timeScale = 1;            ///< 0 freezes game time, timed calls, routines and fixed steps
  float unscaledTime = 0;         ///< real time of the loop since start, s
  float unscaledDeltaTime = 0;    ///< real time of this frame, s
  float fixedTime = 0;            ///< game time of the last fixed step, s
  float fixedDeltaTime = kFixedDeltaTime;
  bool inFixedStep = false;  ///< true while fixed-step hooks and the physics step run
  /// Game time since the last fixed step ended, in steps (0 to 1): 0 draws fixed-step motion at the
  /// pose before the last step, 1 at the pose after it.
  float interpolationFraction = 0;
  long frameCount = 0;
};

}  // namespace ns
