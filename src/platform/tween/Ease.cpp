/*
 * Turns a curve name and a fraction of the way into an eased value. Names and EaseType values are
 * matched through one table in both directions, and ease does the blending: it clamps t, gets the
 * curve's progress and scales it between start and end. Punch takes its own path, since it swings
 * about the start value and comes back to it. The curves rely on that clamp, as several have a
 * square root or power that fails outside 0..1. Nothing here keeps state between calls.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace ns {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // overshoot of the back curves (about 10%)

struct Named {
  std::string_view name;
  EaseType type;
};

// Both lookups walk this table, so a new EaseType needs a row here as well as a case in progress;
// without the row easeName answers "linear" for it.
constexpr std::array kNames{
    Named{"linear", EaseType::linear},
    Named{"easeInQuad", EaseType::easeInQuad},
    Named{"easeOutQuad", EaseType::easeOutQuad},
    Named{"easeInOutQuad", EaseType::easeInOutQuad},
    Named{"easeInCubic", EaseType::easeInCubic},
    Named{"easeOutCubic", EaseType::easeOutCubic},
    Named{"easeInOutCubic", EaseType::easeInOutCubic},
    Named{"easeInQuart", EaseType::easeInQuart},
    Named{"easeOutQuart", EaseType::easeOutQuart},
    Named{"easeInOutQuart", EaseType::easeInOutQuart},
    Named{"easeInQuint", EaseType::easeInQuint},
    Named{"easeOutQuint", EaseType::easeOutQuint},
    Named{"easeInOutQuint", EaseType::easeInOutQuint},
    Named{"easeInSine", EaseType::easeInSine},
    Named{"easeOutSine", EaseType::easeOutSine},
    Named{"easeInOutSine", EaseType::easeInOutSine},
    Named{"easeInExpo", EaseType::easeInExpo},
    Named{"easeOutExpo", EaseType::easeOutExpo},
    Named{"easeInOutExpo", EaseType::easeInOutExpo},
    Named{"easeInCirc", EaseType::easeInCirc},
    Named{"easeOutCirc", EaseType::easeOutCirc},
    Named{"easeInOutCirc", EaseType::easeInOutCirc},
    Named{"easeInBack", EaseType::easeInBack},
    Named{"easeOutBack", EaseType::easeOutBack},
    Named{"easeInOutBack", EaseType::easeInOutBack},
    Named{"easeInElastic", EaseType::easeInElastic},
    Named{"easeOutElastic", EaseType::easeOutElastic},
    Named{"easeInOutElastic", EaseType::easeInOutElastic},
    Named{"easeInBounce", EaseType::easeInBounce},
    Named{"easeOutBounce", EaseType::easeOutBounce},
    Named{"easeInOutBounce", EaseType::easeInOutBounce},
    Named{"spring", EaseType::spring},
    Named{"punch", EaseType::punch},
};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte can
  // be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Each curve below maps t in 0..1 to the progress 0..1 (overshooting where the curve does).
float outBounce(float t) {
  // Four parabolas of the same steepness, each shifted so that its lowest point is in the middle
  // of its stretch, and meeting at height 1. The first ends at t = 1 / 2.75, where 7.5625 * t * t
  // is 1; the second is lowest at t = 1.5 / 2.75, with the value 0.75.
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  return t -= 2.625f / d, n * t * t + 0.984375f;
}

float inElastic(float t) {
  // The ends are returned exactly because the formula misses 0: at t = 0 it gives about -0.0005.
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  // A shift of a quarter period puts the sine at -1 when u is 0, so the negated wave arrives at 1.
  constexpr float p = 0.3f, s = p / 4;
  const float u = t - 1;
  return -(std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p));
}

float outElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  constexpr float p = 0.3f, s = p / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

float inOutElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  constexpr float p = 0.3f * 1.5f, s = p / 4;
  // u runs from -1 to 1, with the growing wave before 0 and the decaying one after; both give 0.5
  // at the join.
  const float u = 2 * t - 1;
  if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p);
  return 0.5f * std::pow(2.0f, -10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
}

float inOutExpo(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (2 * t - 1));
  return 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
}

float inOutPoly(float t, int n) {
  // The second half is the first turned about the middle: with n = 2, t = 0.25 gives 0.125 and t =
  // 0.75 gives 0.875.
  if (t < 0.5f) return 0.5f * std::pow(2 * t, static_cast<float>(n));
  return 1 - 0.5f * std::pow(2 - 2 * t, static_cast<float>(n));
}

float inOutBack(float t) {
  // The larger overshoot makes up for the halving below: at t = 0.25 the curve is still about
  // -0.1.
  constexpr float s = kBack * 1.525f;
  float u = 2 * t;
  if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
  u -= 2;
  return 0.5f * (u * u * ((s + 1) * u + s) + 2);
}

float inOutCirc(float t) {
  float u = 2 * t;
  if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
  // Brings u from 1..2 to -1..0, so the root's argument stays within 0..1.
  u -= 2;
  return 0.5f * (std::sqrt(1 - u * u) + 1);
}

float springCurve(float t) {
  // Above 1 the base 1 - t would be negative, and a fractional power of it is not a number.
  t = std::clamp(t, 0.0f, 1.0f);
  // The swing fades out as t nears 1 and the last factor falls to 1 there, so the curve ends on 1.
  // It gets there early: t = 0.5 already gives about 1.05.
  return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
}

float progress(EaseType type, float t) {
  const float u = t - 1;
  switch (type) {
    case EaseType::linear:
      return t;
    case EaseType::easeInQuad:
      return t * t;
    case EaseType::easeOutQuad:
      return -t * (t - 2);
    case EaseType::easeInOutQuad:
      return inOutPoly(t, 2);
    case EaseType::easeInCubic:
      return t * t * t;
    case EaseType::easeOutCubic:
      return u * u * u + 1;
    case EaseType::easeInOutCubic:
      return inOutPoly(t, 3);
    case EaseType::easeInQuart:
      return t * t * t * t;
    case EaseType::easeOutQuart:
      return 1 - u * u * u * u;
    case EaseType::easeInOutQuart:
      return inOutPoly(t, 4);
    case EaseType::easeInQuint:
      return t * t * t * t * t;
    case EaseType::easeOutQuint:
      return u * u * u * u * u + 1;
    case EaseType::easeInOutQuint:
      return inOutPoly(t, 5);
    case EaseType::easeInSine:
      return 1 - std::cos(t * kPi / 2);
    case EaseType::easeOutSine:
      return std::sin(t * kPi / 2);
    case EaseType::easeInOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case EaseType::easeInExpo:
      // The power alone would start at 2^-10, about 0.001, instead of 0; the out curve has the
      // same gap at its other end.
      return t <= 0 ? 0.0f : std::pow(2.0f, 10 * u);
    case EaseType::easeOutExpo:
      return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
    case EaseType::easeInOutExpo:
      return inOutExpo(t);
    case EaseType::easeInCirc:
      return -(std::sqrt(1 - t * t) - 1);
    case EaseType::easeOutCirc:
      return std::sqrt(1 - u * u);
    case EaseType::easeInOutCirc:
      return inOutCirc(t);
    case EaseType::easeInBack:
      return t * t * ((kBack + 1) * t - kBack);
    case EaseType::easeOutBack:
      return u * u * ((kBack + 1) * u + kBack) + 1;
    case EaseType::easeInOutBack:
      return inOutBack(t);
    case EaseType::easeInElastic:
      return inElastic(t);
    case EaseType::easeOutElastic:
      return outElastic(t);
    case EaseType::easeInOutElastic:
      return inOutElastic(t);
    case EaseType::easeInBounce:
      return 1 - outBounce(1 - t);
    case EaseType::easeOutBounce:
      return outBounce(t);
    case EaseType::easeInOutBounce:
      // Two half-height bounces, the first mirrored: t = 0.25 gives 0.5 * (1 - outBounce(0.5)),
      // about 0.117.
      return t < 0.5f ? 0.5f * (1 - outBounce(1 - 2 * t)) : 0.5f * outBounce(2 * t - 1) + 0.5f;
    case EaseType::spring:
      return springCurve(t);
    case EaseType::punch:
      return punchCurve(1, t);
  }
  return t;
}

}  // namespace

std::optional<EaseType> easeFromName(std::string_view name) {
  for (const Named& n : kNames)
    if (sameName(n.name, name)) return n.type;
  return std::nullopt;
}

std::string_view easeName(EaseType type) {
  for (const Named& n : kNames)
    if (n.type == type) return n.name;
  return "linear";
}

float punchCurve(float amplitude, float t) {
  // At t = 1 the wave is still about 0.0008 of the amplitude, so the end is forced to 0 for the
  // value to settle exactly.
  if (t <= 0 || t >= 1) return 0;
  constexpr float period = 0.3f;
  return amplitude * std::pow(2.0f, -10 * t) * std::sin(t * 2 * kPi / period);
}

float ease(EaseType type, float start, float end, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Here end sets a strength, not a destination: from 2 to 5 swings with amplitude 3 and finishes
  // on 2.
  if (type == EaseType::punch) return start + punchCurve(end - start, t);
  return start + (end - start) * progress(type, t);
}

}  // namespace ns
