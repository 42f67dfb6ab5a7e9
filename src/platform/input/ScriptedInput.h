#pragma once
// An input back end driven by code (tests, bots, automation). Everything queued before a frame is
// seen in that frame, in the order it was queued.
#include <vector>

#include "platform/input/InputBackend.h"

namespace ns {

class ScriptedInput : public InputBackend {
 public:
  /// Finger `finger` touches at `pos` (pixels, origin bottom-left). Finger 0 also acts as the mouse:
  /// its press and release are the left button, its moves are mouse motion.
  void press(int finger, Vec2 pos);
  void move(int finger, Vec2 pos);
  void release(int finger);
  void release(int finger, Vec2 pos);
  void cancel(int finger);
  void keyDown(Key key);
  void keyUp(Key key);
  /// Presses a named button ("Jump", "Fire1") without any of its keys.
  void buttonDown(std::string name);
  void buttonUp(std::string name);
  /// Holds a raw reading for an axis ("Horizontal" in -1..1, "Mouse X" per frame) until released.
  void setAxisRaw(std::string name, float value);
  void releaseAxis(std::string name);
  /// Moves the mouse by `delta` pixels (without a finger).
  void moveMouse(Vec2 delta);
  /// Turns the view as a captured mouse does, by `counts` (y up).
  void look(Vec2 counts);
  void quit();
  void focus(bool gained);

  void poll(std::vector<InputEvent>& out) override;

 private:
  void push(InputEvent e) { queue_.push_back(std::move(e)); }
  std::vector<InputEvent> queue_;
  Vec2 mouse_{0};
  std::vector<std::pair<int, Vec2>> fingers_;  // last known position per finger
};

}  // namespace ns
