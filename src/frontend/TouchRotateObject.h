#pragma once
// Drag-to-turn for a displayed object: each drag step over the object turns it about the world up
// axis against the horizontal pointer movement.
#include "platform/core/Component.h"

class TouchRotateObject : public ns::Component {
 public:
  float rotateSpeed = 20;  ///< turning speed factor

  bool takesPointer() const override { return true; }
  void onDrag(const ns::PointerEvent& e) override;
};
