#include "player/weaponSway.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/World.h"

NS_REGISTER_COMPONENT(weaponSway) {
  t.field("maxrotate", &weaponSway::maxrotate);
  t.field("myCamera", &weaponSway::myCamera);
  t.field("originalLocalRot", &weaponSway::originalLocalRot);
  t.field("doaim", &weaponSway::doaim);
  t.field("speed", &weaponSway::speed);
  t.field("smooth", &weaponSway::smooth);
  t.field("Ytilt", &weaponSway::Ytilt);
  t.field("Xtilt", &weaponSway::Xtilt);
  t.field("clamp", &weaponSway::clamp);
  t.field("prevRotation", &weaponSway::prevRotation);
}

namespace {
// Euler angles read back from a rotation carry float noise; without this nudge a turn of exactly
// 100 deg/s could read 99.999 and floor to one degree less of tilt.
constexpr float kFloorNudge = 1e-3f;

float tiltFrom(float degreesPerSecond, float limit) {
  const float tilt = std::floor(degreesPerSecond / 20.0f + kFloorNudge);
  return std::clamp(tilt, -limit, limit);
}
}  // namespace

void weaponSway::onStart() {
  originalLocalRot = transform().localEulerAngles();
  if (myCamera) {
    prevRotation = myCamera->transform().eulerAngles();
  } else {
    logError("myCamera is not set; the rifle will not sway");
  }
}

void weaponSway::onLateUpdate() {
  const float dt = world().time().deltaTime;
  // A paused frame has no turning rate to measure; the whole step waits for the next real frame.
  if (dt <= 0 || !myCamera) return;
  clamp = doaim ? maxrotate / 6.0f : maxrotate;
  const ns::Vec3 now = myCamera->transform().eulerAngles();
  const ns::Vec3 rate = (now - prevRotation) / dt;
  prevRotation = now;
  Ytilt = tiltFrom(rate.y, clamp);
  Xtilt = tiltFrom(rate.x, clamp);
  const ns::Vec3 target(originalLocalRot.x - Xtilt, originalLocalRot.y - Ytilt, originalLocalRot.z);
  const float fraction = std::min(1.0f, smooth * dt * speed);
  transform().setLocalRotation(glm::slerp(transform().localRotation(), ns::quatFromEuler(target), fraction));
}
