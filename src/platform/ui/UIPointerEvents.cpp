#include "platform/ui/UIPointerEvents.h"

#include "platform/core/Register.h"
#include "platform/ui/UiFieldCodecs.h"

namespace ns {

void UIPointerEvents::onPointerDown(const PointerEvent&) {
  pressed_ = true;
  const auto calls = onDown;  // a binding may change this control
  for (std::size_t i = 0; i < calls.size(); ++i) runButtonCall(calls[i], *this, "onDown", i);
}

void UIPointerEvents::onPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  const auto calls = onUp;
  for (std::size_t i = 0; i < calls.size(); ++i) runButtonCall(calls[i], *this, "onUp", i);
}

void UIPointerEvents::onDisable() {
  // A control hidden while held releases, so nothing stays pressed behind a page change.
  if (pressed_) onPointerUp({});
}

NS_REGISTER_COMPONENT(UIPointerEvents) {
  t.field("onDown", &UIPointerEvents::onDown);
  t.field("onUp", &UIPointerEvents::onUp);
}

}  // namespace ns
