/*
 * Merges two sources into one list: quit and focus events from the SDL window come first, then the
 * scripted events of the same poll.
 */
#include "WindowScriptedInput.h"

#include "platform/input/SdlInput.h"

WindowScriptedInput::WindowScriptedInput() : window_(ns::makeSdlInput()) {}

WindowScriptedInput::~WindowScriptedInput() = default;

void WindowScriptedInput::poll(std::vector<ns::InputEvent>& out) {
  using T = ns::InputEvent::Type;
  windowEvents_.clear();
  window_->poll(windowEvents_);
  for (ns::InputEvent& e : windowEvents_)
    if (e.type == T::Quit || e.type == T::FocusGained || e.type == T::FocusLost) out.push_back(std::move(e));
  ScriptedInput::poll(out);
}
