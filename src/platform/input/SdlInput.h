#pragma once
// The windowed input back end: polls SDL's event queue in every frame's input phase.
#include <memory>

#include "platform/input/InputBackend.h"

namespace ns {

/// The mouse is finger 0 while no real touch is down; real touches keep small finger ids (the
/// lowest free); keys and the mouse buttons as keys; window close and focus changes; a game
/// controller's left stick as the axes "Horizontal"/"Vertical", A as "Jump", B and Start as the back
/// key. While look capture is on, the cursor is hidden (relative mode: raw motion, no acceleration
/// of our own) and the mouse's motion and the right stick arrive as look motion (Input::lookDelta),
/// which turns the view at once and never lands on a control. Needs SDL's video subsystem
/// initialised by whoever opens the window.
class SdlInput : public InputBackend {
 public:
  /// Look motion in mouse counts per second at full right-stick deflection (look scale 1).
  static constexpr float kStickLookRate = 2400;
  /// Stick readings below this fraction of full deflection count as centred.
  static constexpr float kStickDeadZone = 0.2f;
  /// Trigger readings above this fraction count as pulled.
  static constexpr float kTriggerThreshold = 0.5f;

  SdlInput();
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void poll(std::vector<InputEvent>& out) override;

  /// Captured look: relative mouse mode (cursor hidden), motion as look motion. While on, the left
  /// button no longer acts as finger 0 (it stays the key Mouse0 and "Fire1"). Takes effect at the
  /// next poll.
  void setLookCapture(bool on);
  bool lookCapture() const;
  /// Look counts per count of mouse motion (and of stick motion); `invertY` flips the vertical
  /// direction.
  void setLookScale(float scale, bool invertY);

  /// The right trigger is pulled (as of the last poll).
  bool gamepadFireHeld() const;
  /// The left trigger was pulled during the last poll (one report per pull).
  bool gamepadZoomPulled() const;
  /// A game controller is open.
  bool hasGamepad() const;
  /// The touch screen was used last (a finger came down after the last key, click or mouse motion).
  bool touchInUse() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// An SdlInput as a plain back end.
std::unique_ptr<InputBackend> makeSdlInput();

}  // namespace ns
