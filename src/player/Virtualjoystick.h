#pragma once
// The on-screen joystick: a background image whose pivot is its lower-right corner, and a knob.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Virtualjoystick : public ns::Component {
 public:
  ns::Ref<ns::UIImage> Bgimage;
  ns::Ref<ns::UIImage> Joystickimage;
  ns::Vec3 inputvector{0};
  inline static bool isJoystickmoving = false;
  inline static int Fingerid = -1;
  inline static int Fingerid1 = -1;

  float Horizontal() const;
  float Vertical() const;
  void StoreFingerId();
  /// Records the finger that pressed fire (the HUD's fire button).
  static void StoreFingerId1(ns::World& world);

  void onStart() override;
  bool takesPointer() const override { return true; }
  void onPointerDown(const ns::PointerEvent& e) override;
  void onDrag(const ns::PointerEvent& e) override;
  void onPointerUp(const ns::PointerEvent& e) override;
};
