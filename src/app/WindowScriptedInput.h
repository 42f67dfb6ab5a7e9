#pragma once
// The input back end of a windowed run driven by a script or the bot: the game reads only the
// scripted events, while the window's own event queue is still pumped so that closing the window
// quits and focus changes are seen. The person's mouse, keys and pads are read and dropped, so they
// cannot disturb a run that must repeat exactly.
#include <memory>

#include "platform/input/ScriptedInput.h"

class WindowScriptedInput : public ns::ScriptedInput {
 public:
  /// Needs SDL's video subsystem (the window) open already.
  WindowScriptedInput();
  ~WindowScriptedInput() override;

  void poll(std::vector<ns::InputEvent>& out) override;

 private:
  std::unique_ptr<ns::InputBackend> window_;
  std::vector<ns::InputEvent> windowEvents_;
};
