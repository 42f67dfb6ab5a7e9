/*
 * Builds four box walls around a rectangle and tests whether a point lies inside it. Both work in
 * the object's local axes, so the walls and the test move and turn together with the object.
 */
#include "missions/LevelBounds.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

NS_REGISTER_COMPONENT(LevelBounds) {
  t.field("size", &LevelBounds::size);
  t.field("thickness", &LevelBounds::thickness);
}

bool LevelBounds::contains(const ns::Vec3& world) const {
  // In local space the test is a plain comparison with half the size. With a width of 40, x = 19.9
  // is inside and x = 20 is not.
  const ns::Vec3 local = transform().inverseTransformPoint(world);
  return std::abs(local.x) < size.x / 2 && std::abs(local.z) < size.z / 2;
}

void LevelBounds::onCreate() {
  for (const auto& child : gameObject().children())
    if (child->name() == "BoundN") return;  // a copy: the walls came with it
  // Centres each wall half a thickness beyond the edge, so its inner face lies on the rectangle:
  // with 40 and 1 the centre is at 20.5 and the wall spans 20 to 21.
  const float x = (size.x + thickness) / 2;
  const float z = (size.z + thickness) / 2;
  const float y = size.y / 2;
  // The north and south walls also cover the ends of the other two, 42 long for a width of 40,
  // which leaves no gap at the corners.
  const float across = size.x + 2 * thickness;
  addWall("BoundN", {0, y, z}, {across, size.y, thickness});
  addWall("BoundS", {0, y, -z}, {across, size.y, thickness});
  addWall("BoundE", {x, y, 0}, {thickness, size.y, size.z});
  addWall("BoundW", {-x, y, 0}, {thickness, size.y, size.z});
}

void LevelBounds::addWall(const char* name, const ns::Vec3& at, const ns::Vec3& extent) {
  ns::GameObject& wall = world().createObject(name, &gameObject());
  wall.setLayer(ns::kLayerIgnoreRaycast);
  wall.transform().setLocalPosition(at);
  wall.addComponent<ns::BoxCollider>().size = extent;
}
