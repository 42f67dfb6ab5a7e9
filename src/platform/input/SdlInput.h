#pragma once
// The windowed input back end: polls SDL's event queue in every frame's input phase.
#include <memory>

#include "platform/input/InputBackend.h"

namespace ns {

/// The mouse is finger 0 while no real touch is down; real touches keep small finger ids (the
/// lowest free); keys and the mouse buttons as keys; window close and focus changes.
/// Needs SDL's video subsystem initialised by whoever opens the window.
std::unique_ptr<InputBackend> makeSdlInput();

}  // namespace ns
