#pragma once
// Easing curves by name: the standard family (quad, cubic, ..., back, elastic, bounce), spring and punch.
#include <optional>
#include <string_view>

namespace ns {

enum class EaseType {
  linear,
  easeInQuad,
  easeOutQuad,
  easeInOutQuad,
  easeInCubic,
  easeOutCubic,
  easeInOutCubic,
  easeInQuart,
  easeOutQuart,
  easeInOutQuart,
  easeInQuint,
  easeOutQuint,
  easeInOutQuint,
  easeInSine,
  easeOutSine,
  easeInOutSine,
  easeInExpo,
  easeOutExpo,
  easeInOutExpo,
  easeInCirc,
  easeOutCirc,
  easeInOutCirc,
  easeInBack,
  easeOutBack,
  easeInOutBack,
  easeInElastic,
  easeOutElastic,
  easeInOutElastic,
  easeInBounce,
  easeOutBounce,
  easeInOutBounce,
  spring,
  punch,
};

/// The curve of this name ("easeOutBack"; letter case ignored), or nothing for an unknown name.
std::optional<EaseType> easeFromName(std::string_view name);
/// The curve's own name.
std::string_view easeName(EaseType type);

/// The value between `start` and `end` at fraction `t` (0..1) of the way. Back, elastic and spring
/// overshoot; punch oscillates about `start` with amplitude `end - start` and settles back on `start`.
float ease(EaseType type, float start, float end, float t);

/// The decaying oscillation of punch tweens: `amplitude` scaled, 0 at t = 0 and t = 1.
float punchCurve(float amplitude, float t);

}  // namespace ns
