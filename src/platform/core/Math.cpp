/*
 * Implements the rotation conversions and the stepping and smoothing helpers for the engine's
 * left-handed, Y-up world. The two Euler functions share one rotation order and must change
 * together, or angles would no longer survive a round trip. Apart from smoothDamp, which updates
 * the caller's velocity, the functions keep no state between calls.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace ns {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;
}

Quat quatFromEuler(const Vec3& d) {
  const Quat qx = glm::angleAxis(d.x * kDeg, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(d.y * kDeg, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(d.z * kDeg, Vec3(0, 0, 1));
  return qy * qx * qz;  // applied to a vector: Z first, then X, then Y
}

// fmod keeps the sign of its input, so -30 stays -30 and needs a full turn added to give 330; 725
// gives 5 directly.
float wrapDegrees(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative can round up to 360
  return r;
}

// Reads the angles out of the matrix of Y * X * Z, where R(1,2) is -sin x. The clamp keeps
// rounding from pushing asin outside its domain.
Vec3 eulerFromQuat(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int row, int col) { return m[col][row]; };  // glm is column-major
  const float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  // Past about 89.2 degrees of pitch, cos x nears zero and both atan2 calls below would work on
  // vanishing arguments.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {  // looking straight up or down: fold the roll into the yaw
    z = 0;
    y = std::atan2(-R(2, 0), R(0, 0));
  }
  return {wrapDegrees(x / kDeg), wrapDegrees(y / kDeg), wrapDegrees(z / kDeg)};
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 f = glm::normalize(from), t = glm::normalize(to);
  const float d = glm::dot(f, t);
  if (d < -0.99999f) {  // opposite: turn half way round any perpendicular axis
    Vec3 axis = glm::cross(Vec3(1, 0, 0), f);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(Vec3(0, 1, 0), f);
    return glm::angleAxis(3.14159265358979f, glm::normalize(axis));
  }
  return glm::rotation(f, t);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  // A near-zero forward has no direction to normalize, so the identity is returned.
  if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);  // forward parallel to up
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

// The caller keeps one velocity per smoothed value and passes it back each step; a dt of zero or
// less leaves it unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  if (dt <= 0) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) without calling exp: at x = 1 it gives 0.3683 against 0.3679.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Both sides agree when a rising value has passed the target, or a falling one has reached or
  // passed it.
  if ((target - current > 0.0f) == (out > target)) {  // never overshoot the target
    out = target;
    velocity = 0;
  }
  return out;
}

}  // namespace ns
