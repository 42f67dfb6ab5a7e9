#pragma once
// Data handed to the physics and pointer hooks of components.
#include "platform/core/Math.h"

namespace ns {

class GameObject;
class Component;

/// A trigger entry or collision start, as seen from the receiving object.
struct Contact {
  GameObject* other = nullptr;         ///< the other object (its rigid body's object when it has one)
  Component* otherCollider = nullptr;  ///< the other side's collider component
  Vec3 point{0};                       ///< world position of the first contact point (collisions)
  Vec3 normal{0};                      ///< world normal at that point, pointing at the receiver
  Vec3 relativeVelocity{0};            ///< m/s
};

/// A pointer (touch or mouse) event in screen pixels, origin bottom-left.
struct PointerEvent {
  int pointerId = 0;       ///< finger id (the mouse is finger 0)
  Vec2 position{0};        ///< where the pointer is now
  Vec2 delta{0};           ///< movement since the last event for this pointer
  Vec2 pressPosition{0};   ///< where the press began
  Component* pressCamera = nullptr;  ///< the camera the press was seen through, if any
};

}  // namespace ns
