#pragma once
// Where input comes from: a back end turns device events into engine input events.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace ns {

/// One thing that happened on an input device, in the order it happened.
struct InputEvent {
  enum class Type {
    FingerDown,    ///< finger `finger` touched at `position`
    FingerMove,    ///< finger `finger` moved to `position`
    FingerUp,      ///< finger `finger` lifted at `position`
    FingerCancel,  ///< the system took finger `finger` away (no release)
    KeyDown,
    KeyUp,
    ButtonDown,  ///< virtual button `name` pressed (independent of its keys)
    ButtonUp,
    MouseMotion,  ///< the mouse moved by `delta` pixels (y up) to `position`
    LookMotion,   ///< a captured mouse or a stick turns the view by `delta` mouse counts (y up)
    AxisRaw,      ///< axis `name` reads raw `value` until AxisRelease
    AxisRelease,
    Quit,  ///< the window was asked to close
    FocusGained,
    FocusLost,
  };
  Type type = Type::Quit;
  int finger = 0;
  Vec2 position{0};  ///< pixels, origin bottom-left
  Vec2 delta{0};
  Key key = Key::None;
  std::string name = {};
  float value = 0;
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Appends the events that arrived since the last call, oldest first.
  virtual void poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace ns
