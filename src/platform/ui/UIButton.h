#pragma once
// A clickable control: a press and a release on the same button run its bindings.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace ns {

/// One binding of a button, as scene files write it:
///   { "target": "#hud", "call": "GameUiManager.Playothersoundsource", "arg": 1 }
/// "call" is "ComponentType.Operation" (or "GameObject.SetActive" with a bool); "arg" is optional.
struct ButtonCall {
  static constexpr bool kIsRecord = true;
  Ref<GameObject> target;
  std::string call;
  OpArg arg;
};

/// Runs one binding; problems are logged by `reporter` as "`list`[index]: ...".
void runButtonCall(const ButtonCall& b, const Component& reporter, std::string_view list, std::size_t index);

class UIButton : public Component {
 public:
  /// When false (or when an enclosing canvas group says so) the button swallows presses but never fires.
  bool interactable = true;
  std::vector<ButtonCall> onClick;

  /// A binding from code (not copied by instantiate).
  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  bool isInteractable() const;
  /// Held down by a pointer right now.
  bool pressed() const { return pressed_; }
  /// Runs every binding in order, then the code listeners; nothing when not interactable.
  void click();

  bool takesPointer() const override { return true; }
  void onPointerDown(const PointerEvent&) override { pressed_ = true; }
  void onPointerUp(const PointerEvent&) override { pressed_ = false; }

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

}  // namespace ns
