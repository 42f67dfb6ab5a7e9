/*
 * Lets code play the part of the input devices: calls queue events, and poll() hands them over in
 * call order. Finger 0 also acts as the mouse, so its touches bring mouse motion and the left
 * button along. A press and release queued before one poll are still seen by Input as two frames.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>

namespace ns {

using T = InputEvent::Type;

void ScriptedInput::press(int finger, Vec2 pos) {
  fingers_.emplace_back(finger, pos);
  if (finger == 0) {
    // The pointer moves before the button goes down. From (10, 10) to a press at (30, 10), the
    // motion is (20, 0).
    moveMouse(pos - mouse_);
    push({.type = T::KeyDown, .key = Key::Mouse0});
  }
  push({.type = T::FingerDown, .finger = finger, .position = pos});
}

void ScriptedInput::move(int finger, Vec2 pos) {
  for (auto& [id, p] : fingers_)
    if (id == finger) p = pos;
  if (finger == 0) moveMouse(pos - mouse_);
  push({.type = T::FingerMove, .finger = finger, .position = pos});
}

// Lifts the finger where it was last pressed or moved to.
void ScriptedInput::release(int finger) {
  Vec2 pos{0};
  for (auto& [id, p] : fingers_)
    if (id == finger) pos = p;
  release(finger, pos);
}

void ScriptedInput::release(int finger, Vec2 pos) {
  if (finger == 0 && pos != mouse_) moveMouse(pos - mouse_);
  push({.type = T::FingerUp, .finger = finger, .position = pos});
  if (finger == 0) push({.type = T::KeyUp, .key = Key::Mouse0});
  std::erase_if(fingers_, [finger](const auto& f) { return f.first == finger; });
}

void ScriptedInput::cancel(int finger) {
  push({.type = T::FingerCancel, .finger = finger});
  // The mouse button must go up here too, or Mouse0 would stay held after the touch is gone.
  if (finger == 0) push({.type = T::KeyUp, .key = Key::Mouse0});
  std::erase_if(fingers_, [finger](const auto& f) { return f.first == finger; });
}

void ScriptedInput::keyDown(Key key) { push({.type = T::KeyDown, .key = key}); }
void ScriptedInput::keyUp(Key key) { push({.type = T::KeyUp, .key = key}); }
void ScriptedInput::buttonDown(std::string name) { push({.type = T::ButtonDown, .name = std::move(name)}); }
void ScriptedInput::buttonUp(std::string name) { push({.type = T::ButtonUp, .name = std::move(name)}); }
void ScriptedInput::setAxisRaw(std::string name, float value) {
  push({.type = T::AxisRaw, .name = std::move(name), .value = value});
}
void ScriptedInput::releaseAxis(std::string name) { push({.type = T::AxisRelease, .name = std::move(name)}); }

void ScriptedInput::moveMouse(Vec2 delta) {
  mouse_ += delta;
  // A zero move queues nothing.
  if (delta != Vec2(0)) push({.type = T::MouseMotion, .position = mouse_, .delta = delta});
}

void ScriptedInput::look(Vec2 counts) { push({.type = InputEvent::Type::LookMotion, .delta = counts}); }

void ScriptedInput::quit() { push({.type = T::Quit}); }
void ScriptedInput::focus(bool gained) { push({.type = gained ? T::FocusGained : T::FocusLost}); }

void ScriptedInput::poll(std::vector<InputEvent>& out) {
  for (auto& e : queue_) out.push_back(std::move(e));
  // Emptied after the hand-over, so each event is delivered once.
  queue_.clear();
}

}  // namespace ns
