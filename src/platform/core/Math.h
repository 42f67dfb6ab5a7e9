#pragma once
// Vector types and the world's conventions: left-handed, Y up, +Z forward;
// Euler angles in degrees applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ns {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// An RGBA colour with channels in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quat quatFromEuler(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), of a rotation.
Vec3 eulerFromQuat(const Quat& q);
/// Maps any angle in degrees into [0, 360).
float wrapDegrees(float degrees);
/// Shortest rotation turning unit vector `from` onto unit vector `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);
/// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
/// Linear interpolation with the fraction clamped to [0, 1].
float lerpClamped(float a, float b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
/// Moves `current` towards `target` by at most `maxDelta`, never overshooting.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Critically damped smoothing of `current` towards `target` with smoothing time `smoothTime` (s).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace ns
