#pragma once
// Bindings run when a pointer goes down on this control and when it comes up again (a fire
// button held while it is pressed), wherever the pointer is released.
#include <vector>

#include "platform/ui/UIButton.h"

namespace ns {

class UIPointerEvents : public Component {
 public:
  std::vector<ButtonCall> onDown;
  std::vector<ButtonCall> onUp;
  /// Held down by a pointer right now.
  bool pressed() const { return pressed_; }

  bool takesPointer() const override { return true; }
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onDisable() override;

 private:
  bool pressed_ = false;
};

}  // namespace ns
