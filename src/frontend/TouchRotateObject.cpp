#include "frontend/TouchRotateObject.h"

#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace {
constexpr float kRadToDeg = 57.29578f;
}

void TouchRotateObject::onDrag(const ns::PointerEvent&) {
  const ns::Input* input = world().system<ns::Input>();
  if (!input) return;
  const float angle = -(input->getAxis("Mouse X") * rotateSpeed * kRadToDeg);
  // Transform::rotateAround takes degrees, so the factor above makes one unit of "Mouse X" turn the
  // object by rotateSpeed radians' worth of degrees (20 rad, about 1146 degrees, by default): a
  // brisk turn for a small drag. Space::World turns about the world up axis through the object.
  transform().rotateAround(ns::Vec3(0, 1, 0), angle, ns::Space::World);
}

NS_REGISTER_COMPONENT(TouchRotateObject) { t.field("rotateSpeed", &TouchRotateObject::rotateSpeed); }
